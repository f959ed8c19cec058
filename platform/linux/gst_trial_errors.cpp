#include "platform/linux/gst_trial_errors.h"

#include <cstring>
#include <mutex>
#include <vector>

namespace platform::gst {

struct TrialErrors::Seen {
  mutable std::mutex mutex;
  std::vector<GstObject*> sources;  // one reference each
  ~Seen() {
    for (GstObject* source : sources) gst_object_unref(source);
  }
};

namespace {

using SeenRef = std::shared_ptr<TrialErrors::Seen>;

struct BusHook {
  GstBin* bin;  // owns the bus, so outlives the hook
  SeenRef seen;
};

// Notes an error, then does what a bin does with every message of its children.
GstBusSyncReply OnChildMessage(GstBus*, GstMessage* message, gpointer data) {
  auto* hook = static_cast<BusHook*>(data);
  if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR && GST_MESSAGE_SRC(message)) {
    std::lock_guard<std::mutex> lock(hook->seen->mutex);
    hook->seen->sources.push_back(GST_OBJECT(gst_object_ref(GST_MESSAGE_SRC(message))));
  }
  GstBinClass* klass = GST_BIN_GET_CLASS(hook->bin);
  if (klass->handle_message)
    klass->handle_message(hook->bin, message);
  else
    gst_message_unref(message);
  return GST_BUS_DROP;
}

bool IsDecodebin(GstElement* element) {
  GstElementFactory* factory = gst_element_get_factory(element);
  return factory && GST_IS_BIN(element) &&
         std::strcmp(gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory)), "decodebin") == 0;
}

// Added in the thread that adds it, before it has a state of its own: no message can be missed.
void OnDeepElementAdded(GstBin*, GstBin*, GstElement* element, gpointer data) {
  if (!IsDecodebin(element)) return;
  GstBus* bus = GST_BIN_CAST(element)->child_bus;
  if (!bus) return;
  gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
  gst_bus_set_sync_handler(bus, OnChildMessage,
                           new BusHook{GST_BIN_CAST(element), *static_cast<SeenRef*>(data)},
                           [](gpointer hook) { delete static_cast<BusHook*>(hook); });
}

}  // namespace

TrialErrors::TrialErrors(GstElement* pipeline)
    : m_pipeline(GST_ELEMENT(gst_object_ref(pipeline))), m_seen(std::make_shared<Seen>()) {
  m_handler = g_signal_connect_data(
      m_pipeline, "deep-element-added", G_CALLBACK(OnDeepElementAdded), new SeenRef(m_seen),
      [](gpointer seen, GClosure*) { delete static_cast<SeenRef*>(seen); }, GConnectFlags(0));
}

TrialErrors::~TrialErrors() {
  if (m_handler) g_signal_handler_disconnect(m_pipeline, m_handler);
  gst_object_unref(m_pipeline);
}

bool TrialErrors::Lost() const {
  std::lock_guard<std::mutex> lock(m_seen->mutex);
  for (GstObject* source : m_seen->sources) {
    if (!GST_IS_ELEMENT(source)) return true;
    GstObject* parent = gst_object_get_parent(source);
    if (!parent) continue;  // rejected and removed
    gst_object_unref(parent);
    if (!gst_element_is_locked_state(GST_ELEMENT(source))) return true;
  }
  return false;
}

}  // namespace platform::gst
