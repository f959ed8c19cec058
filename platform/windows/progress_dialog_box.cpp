#include <windows.h>
// windows.h comes first: the common controls' header builds on it.
#include <commctrl.h>

#include <string>
#include <vector>

#include "platform/progress_dialog.h"
#include "platform/windows/desktop_window_handle.h"

namespace platform {
namespace {

constexpr WORD kLabelId = 1087;
constexpr WORD kBarId = 1088;
constexpr WORD kPercentId = 1085;
constexpr WORD kStaticClass = 0x0082;

// A dialog template in memory, as the resource compiler lays it out: 16-bit words, strings in
// UTF-16, every control's header on a 4-byte boundary.
class DialogTemplate {
 public:
  DialogTemplate(DWORD style, short cx, short cy, WORD controls, WORD points, const char* face) {
    Long(style);
    Long(0);
    m_words.push_back(controls);
    Shorts({0, 0, cx, cy});
    m_words.push_back(0);  // no menu
    m_words.push_back(0);  // the system's dialog class
    m_words.push_back(0);  // no title
    m_words.push_back(points);
    Text(face);
  }

  void Control(DWORD style, short x, short y, short cx, short cy, WORD id, const char* className,
               WORD atom, const char* text) {
    if (m_words.size() % 2) m_words.push_back(0);
    Long(style | WS_CHILD | WS_VISIBLE);
    Long(0);
    Shorts({x, y, cx, cy});
    m_words.push_back(id);
    if (className) {
      Text(className);
    } else {
      m_words.push_back(0xFFFF);
      m_words.push_back(atom);
    }
    Text(text);
    m_words.push_back(0);  // no creation data
  }

  const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(m_words.data()); }

 private:
  void Long(DWORD value) {
    m_words.push_back(LOWORD(value));
    m_words.push_back(HIWORD(value));
  }
  void Shorts(std::initializer_list<short> values) {
    for (short value : values) m_words.push_back(static_cast<WORD>(value));
  }
  // The texts here are plain ASCII.
  void Text(const char* text) {
    for (const char* c = text; *c; ++c) m_words.push_back(static_cast<unsigned char>(*c));
    m_words.push_back(0);
  }

  std::vector<WORD> m_words;
};

// The box's layout in dialog units: a 9-point face, the label over the bar and the percentage
// under its middle.
DialogTemplate ProgressTemplate() {
  DialogTemplate dialog(WS_POPUP | DS_MODALFRAME | DS_3DLOOK | DS_CENTER | DS_SETFONT, 150, 32, 3,
                        9, "Times New Roman");
  dialog.Control(SS_LEFT, 2, 4, 82, 8, kLabelId, nullptr, kStaticClass,
                 "Make movie in progress ...");
  dialog.Control(WS_BORDER, 2, 12, 144, 9, kBarId, PROGRESS_CLASSA, 0, "Progress1");
  dialog.Control(SS_LEFT, 69, 23, 18, 8, kPercentId, nullptr, kStaticClass, "70%");
  return dialog;
}

// The box takes no input: only its start is handled.
INT_PTR CALLBACK ProgressProcedure(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
  if (message != WM_INITDIALOG) return FALSE;
  SetDlgItemTextA(dialog, kLabelId, reinterpret_cast<const char*>(lParam));
  SendDlgItemMessageA(dialog, kBarId, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
  SendDlgItemMessageA(dialog, kBarId, PBM_SETSTEP, 10, 0);
  SendDlgItemMessageA(dialog, kBarId, PBM_SETPOS, 0, 0);
  SetDlgItemTextA(dialog, kPercentId, "0%");
  // The keyboard focus stays where it is, with the desktop window.
  return FALSE;
}

// Paints the box and its controls now: the window thread does not get round to its messages
// while it unpacks.
void RepaintNow(HWND window) {
  RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

class ProgressDialogBox final : public ProgressDialog {
 public:
  ProgressDialogBox(HWND dialog, HWND owner) : m_dialog(dialog), m_owner(owner) {}
  ~ProgressDialogBox() override {
    DestroyWindow(m_dialog);
    if (m_owner) RepaintNow(m_owner);
  }

  void SetPosition(int position, const char* percentText) override {
    SendDlgItemMessageA(m_dialog, kBarId, PBM_SETPOS, static_cast<WPARAM>(position), 0);
    SetDlgItemTextA(m_dialog, kPercentId, percentText ? percentText : "");
    // The control draws its new text at once, but outside a paint, which need not reach the
    // screen while no message is handled: it is painted again with the bar.
    InvalidateRect(GetDlgItem(m_dialog, kPercentId), nullptr, TRUE);
    RepaintNow(m_dialog);
  }

 private:
  HWND m_dialog;
  HWND m_owner;
};

}  // namespace

std::unique_ptr<ProgressDialog> OpenProgressDialog(DesktopWindow& desktop, const char* label) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&controls);
  HWND owner = DesktopWindowHandle(desktop);
  std::string text = label ? label : "";
  DialogTemplate dialogTemplate = ProgressTemplate();
  HWND dialog =
      CreateDialogIndirectParamA(GetModuleHandleA(nullptr), dialogTemplate.Get(), owner,
                                 &ProgressProcedure, reinterpret_cast<LPARAM>(text.c_str()));
  if (!dialog) return nullptr;
  // Shown without taking the keyboard from the desktop window: an Escape pressed while the box
  // is up still ends the run once unpacking is over.
  ShowWindow(dialog, SW_SHOWNOACTIVATE);
  RepaintNow(dialog);
  return std::make_unique<ProgressDialogBox>(dialog, owner);
}

}  // namespace platform
