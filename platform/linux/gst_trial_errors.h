#pragma once
// decodebin holds back the errors of an element it is still trying out, and throws them away once
// it keeps the element. A demuxer whose streaming thread fails inside that window (its task starts
// with the change to paused) leaves the pipeline waiting for pads that never come, with nothing on
// the bus. This watch sees every error on each decodebin's own bus, before decodebin judges it.

#include <gst/gst.h>

#include <memory>

namespace platform::gst {

class TrialErrors {
 public:
  // Watches every decodebin added anywhere inside pipeline from now on.
  explicit TrialErrors(GstElement* pipeline);
  ~TrialErrors();
  TrialErrors(const TrialErrors&) = delete;
  TrialErrors& operator=(const TrialErrors&) = delete;

  // True once an element posted an error and is still in use: still inside a bin and no longer
  // on trial (decodebin locks the state of an element while it tries it, and removes the ones
  // it rejects).
  bool Lost() const;

  struct Seen;

 private:
  GstElement* m_pipeline;
  std::shared_ptr<Seen> m_seen;
  gulong m_handler = 0;
};

}  // namespace platform::gst
