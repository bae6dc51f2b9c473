// ControlSkin: a CBT hook that hands every push button of the thread to the skin's painter and
// every message box to the box layout.
#include "app/control_skin.h"

#include "app/message_box_layout.h"
#include "app/skinned_button.h"
#include "app/subclass.h"

namespace velmora {

namespace {

// Everything runs on the one user-interface thread, so a plain static does.
ControlSkin* g_inForce = nullptr;

// The box's own procedure is passed every message; only the end of WM_INITDIALOG, when the box
// has laid out its text and buttons in its font and is not yet shown, is the skin's business.
LRESULT CALLBACK BoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam);
constexpr WindowSubclass kBoxSubclass(L"Velmora.Skin.BoxOldProc", BoxProc);

bool IsDialogClass(HWND window) {
    wchar_t name[16] = {};
    return ::GetClassNameW(window, name, 16) && ::lstrcmpW(name, L"#32770") == 0;
}

LRESULT CALLBACK BoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
    const LRESULT result = kBoxSubclass.CallPrevious(box, message, wParam, lParam);
    if (message == WM_INITDIALOG && g_inForce) LayOutMessageBox(box, g_inForce->Fonts());
    return result;
}

// HCBT_CREATEWND comes before the window's first message, so a button subclassed here is drawn
// by the skin from its very first paint, and a box is subclassed before its WM_INITDIALOG.
LRESULT CALLBACK SkinHookProc(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND) {
        HWND window = reinterpret_cast<HWND>(wParam);
        const auto* create = reinterpret_cast<const CBT_CREATEWNDW*>(lParam);
        // The class may be given as an atom (dialog templates), so it is asked of the window.
        if (g_inForce && create && create->lpcs && IsPushButtonType(create->lpcs->style) &&
            IsButtonClass(window))
            SkinButton(window, *g_inForce);
        else if (IsDialogClass(window))
            kBoxSubclass.Install(window);
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

using ButtonAction = void (*)(HWND);

BOOL CALLBACK VisitChild(HWND window, LPARAM action) {
    if (IsButtonClass(window) &&
        (IsSkinnedButton(window) || IsPushButtonType(::GetWindowLongPtrW(window, GWL_STYLE))))
        reinterpret_cast<ButtonAction>(action)(window);
    return TRUE;
}

BOOL CALLBACK VisitTopLevel(HWND window, LPARAM action) {
    VisitChild(window, action);
    ::EnumChildWindows(window, VisitChild, action);
    return TRUE;
}

// Every push button of this thread: the top-level windows and all their descendants.
void ForEachButtonOfThread(ButtonAction action) {
    ::EnumThreadWindows(::GetCurrentThreadId(), VisitTopLevel, reinterpret_cast<LPARAM>(action));
}

// Called once the skin is in force.
void SkinAndRepaint(HWND button) {
    SkinButton(button, *g_inForce);
    ::InvalidateRect(button, nullptr, FALSE);
}

}  // namespace

ControlSkin::ControlSkin() : colours_(kSkinColours), highContrast_(HighContrastIsOn()) {
    // The skin before lets go of the thread first, as if it had been destroyed.
    if (g_inForce) g_inForce->TakeOff();
    hook_.Reset(::SetWindowsHookExW(WH_CBT, SkinHookProc, nullptr, ::GetCurrentThreadId()));
    if (!hook_) return;
    g_inForce = this;
    ForEachButtonOfThread(SkinAndRepaint);
}

ControlSkin::~ControlSkin() { TakeOff(); }

void ControlSkin::TakeOff() {
    if (g_inForce != this) return;
    hook_.Reset();
    g_inForce = nullptr;
    ForEachButtonOfThread(UnskinButton);
}

bool ControlSkin::InForce() const { return g_inForce == this; }

SkinDrawing ControlSkin::Drawing() const {
    return ChooseSkinDrawing(colours_, highContrast_, CurrentSystemButtonColours());
}

void ControlSkin::SetHighContrast(bool highContrast) {
    if (highContrast == highContrast_) return;
    highContrast_ = highContrast;
    if (InForce()) ForEachButtonOfThread(RepaintNow);
}

bool SkinHighContrast() { return g_inForce && g_inForce->HighContrast(); }

void SetSkinHighContrast(bool highContrast) {
    if (g_inForce) g_inForce->SetHighContrast(highContrast);
}

}  // namespace velmora
