#pragma once
// COM for the calling thread and one imaging factory, released together. Every picture the tool
// converts on Windows goes through the factory of a session.

#include <wincodec.h>
#include <wrl/client.h>

#include <string>

class WicSession {
 public:
  WicSession();
  ~WicSession();
  WicSession(const WicSession&) = delete;
  WicSession& operator=(const WicSession&) = delete;

  // Null when COM or the factory could not be had; Error() then says why.
  IWICImagingFactory* Factory() const { return m_factory.Get(); }
  std::string Error() const;

 private:
  bool m_uninitialise = false;
  HRESULT m_result = S_OK;
  Microsoft::WRL::ComPtr<IWICImagingFactory> m_factory;
};

// The reason for a failed imaging call, in words where the system has them.
std::string WicReason(HRESULT result);
