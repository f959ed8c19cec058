/*
 * Hooks a callback into a filter graph that turns down three video renderers, so that the graph
 * goes on to its next candidate. PreferWindowRenderer hands the callback over as the graph's site,
 * which has to happen before the graph renders. While rendering, the graph passes each candidate's
 * moniker to SelectedFilter, and a failure code rejects it before the filter is made.
 */
#include "platform/windows/window_renderer_choice.h"

#include <atomic>

namespace platform::windows {

namespace {

bool DrawsThroughDirect3D(const CLSID& renderer) {
  return IsEqualCLSID(renderer, CLSID_VideoRendererDefault) ||
         IsEqualCLSID(renderer, CLSID_VideoMixingRenderer) ||
         IsEqualCLSID(renderer, CLSID_VideoMixingRenderer9);
}

// Turns down, one by one, the renderers the graph would try first.
class RendererChoice final : public IAMGraphBuilderCallback {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IAMGraphBuilderCallback)) {
      *object = static_cast<IAMGraphBuilderCallback*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++m_references; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --m_references;
    if (left == 0) delete this;
    return left;
  }

  HRESULT STDMETHODCALLTYPE SelectedFilter(IMoniker* filter) override {
    IPropertyBag* properties = nullptr;
    // A candidate that cannot be identified is accepted: here at once, and below because clsid
    // stays CLSID_NULL, which matches none of the three.
    if (!filter || FAILED(filter->BindToStorage(nullptr, nullptr, IID_IPropertyBag,
                                                reinterpret_cast<void**>(&properties))))
      return S_OK;
    VARIANT value;
    VariantInit(&value);
    CLSID clsid = CLSID_NULL;
    if (SUCCEEDED(properties->Read(L"CLSID", &value, nullptr)) && value.vt == VT_BSTR)
      CLSIDFromString(value.bstrVal, &clsid);
    VariantClear(&value);
    properties->Release();
    return DrawsThroughDirect3D(clsid) ? E_FAIL : S_OK;
  }
  HRESULT STDMETHODCALLTYPE CreatedFilter(IBaseFilter*) override { return S_OK; }

 private:
  // Starts at 1 for the creator's own reference.
  std::atomic<ULONG> m_references{1};
};

}  // namespace

bool PreferWindowRenderer(IGraphBuilder* graph) {
  IObjectWithSite* site = nullptr;
  if (FAILED(graph->QueryInterface(IID_IObjectWithSite, reinterpret_cast<void**>(&site))))
    return false;
  auto* choice = new RendererChoice;
  const bool set = SUCCEEDED(site->SetSite(choice));
  // Gives up the creator's reference: after a successful SetSite the graph's reference keeps the
  // object alive, otherwise it is deleted here.
  choice->Release();
  site->Release();
  return set;
}

}  // namespace platform::windows
