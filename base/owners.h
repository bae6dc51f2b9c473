// Move-only owners for the Windows handles the program uses, so every handle is closed once.
#pragma once

#include <windows.h>
// After windows.h, whose types it uses.
#include <ole2.h>

#include <utility>

namespace velmora {

// One owner template per handle kind; Traits gives the empty value and the close call.
template <typename Traits>
class UniqueHandleOf {
   public:
    using Handle = typename Traits::Handle;

    UniqueHandleOf() = default;
    explicit UniqueHandleOf(Handle h) : handle_(h) {}
    UniqueHandleOf(const UniqueHandleOf&) = delete;
    UniqueHandleOf& operator=(const UniqueHandleOf&) = delete;
    UniqueHandleOf(UniqueHandleOf&& other) noexcept : handle_(other.Release()) {}
    UniqueHandleOf& operator=(UniqueHandleOf&& other) noexcept {
        if (this != &other) Reset(other.Release());
        return *this;
    }
    ~UniqueHandleOf() { Reset(); }

    Handle Get() const { return handle_; }
    explicit operator bool() const { return handle_ != Traits::Empty(); }
    Handle Release() { return std::exchange(handle_, Traits::Empty()); }
    // Taking over the handle already held keeps it open: closing it would leave the owner
    // holding a closed (and perhaps reused) handle.
    void Reset(Handle h = Traits::Empty()) {
        if (handle_ != Traits::Empty() && handle_ != h) Traits::Close(handle_);
        handle_ = h;
    }

   private:
    Handle handle_ = Traits::Empty();
};

// What a handle kind's owner needs: the handle type, the call that closes one, and which value
// means none (null for most kinds, INVALID_HANDLE_VALUE for CreateFileW and FindFirstFileW).
enum class EmptyHandle { Null, Invalid };
template <typename H, auto CloseCall, EmptyHandle empty = EmptyHandle::Null>
struct HandleTraits {
    using Handle = H;
    static Handle Empty() {
        if constexpr (empty == EmptyHandle::Invalid) {
            return INVALID_HANDLE_VALUE;
        } else {
            return nullptr;
        }
    }
    static void Close(Handle h) { CloseCall(h); }
};

using UniqueFile = UniqueHandleOf<HandleTraits<HANDLE, ::CloseHandle, EmptyHandle::Invalid>>;
using UniqueHandle = UniqueHandleOf<HandleTraits<HANDLE, ::CloseHandle>>;  // processes, events
using UniqueFind = UniqueHandleOf<HandleTraits<HANDLE, ::FindClose, EmptyHandle::Invalid>>;
// One owner per kind of GDI object, so Get() gives the HBITMAP or HFONT a call wants.
using UniqueBitmap = UniqueHandleOf<HandleTraits<HBITMAP, ::DeleteObject>>;
using UniqueFont = UniqueHandleOf<HandleTraits<HFONT, ::DeleteObject>>;
using UniqueMemoryDc = UniqueHandleOf<HandleTraits<HDC, ::DeleteDC>>;  // CreateCompatibleDC
using UniqueModule = UniqueHandleOf<HandleTraits<HMODULE, ::FreeLibrary>>;
using UniqueIcon = UniqueHandleOf<HandleTraits<HICON, ::DestroyIcon>>;
using UniqueHook = UniqueHandleOf<HandleTraits<HHOOK, ::UnhookWindowsHookEx>>;
using UniqueWindow = UniqueHandleOf<HandleTraits<HWND, ::DestroyWindow>>;  // a window of this thread

// GetDC/ReleaseDC pair.
class UniqueWindowDc {
   public:
    explicit UniqueWindowDc(HWND window) : window_(window), dc_(::GetDC(window)) {}
    UniqueWindowDc(const UniqueWindowDc&) = delete;
    UniqueWindowDc& operator=(const UniqueWindowDc&) = delete;
    ~UniqueWindowDc() {
        if (dc_) ::ReleaseDC(window_, dc_);
    }
    HDC Get() const { return dc_; }

   private:
    HWND window_;
    HDC dc_;
};

// BeginPaint/EndPaint pair.
class UniquePaintDc {
   public:
    explicit UniquePaintDc(HWND window) : window_(window) { dc_ = ::BeginPaint(window, &paint_); }
    UniquePaintDc(const UniquePaintDc&) = delete;
    UniquePaintDc& operator=(const UniquePaintDc&) = delete;
    ~UniquePaintDc() { ::EndPaint(window_, &paint_); }
    HDC Get() const { return dc_; }
    const RECT& UpdateArea() const { return paint_.rcPaint; }

   private:
    HWND window_;
    PAINTSTRUCT paint_{};
    HDC dc_ = nullptr;
};

// SelectObject that puts the previous object back.
class ScopedSelectObject {
   public:
    ScopedSelectObject(HDC dc, HGDIOBJ object) : dc_(dc), previous_(::SelectObject(dc, object)) {}
    ScopedSelectObject(const ScopedSelectObject&) = delete;
    ScopedSelectObject& operator=(const ScopedSelectObject&) = delete;
    ~ScopedSelectObject() {
        if (previous_ && previous_ != HGDI_ERROR) ::SelectObject(dc_, previous_);
    }

   private:
    HDC dc_;
    HGDIOBJ previous_;
};

// Owns one reference of a COM interface.
template <typename T>
class ComPtr {
   public:
    ComPtr() = default;
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    ComPtr(ComPtr&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
    ComPtr& operator=(ComPtr&& other) noexcept {
        if (this != &other) {
            Reset();
            ptr_ = std::exchange(other.ptr_, nullptr);
        }
        return *this;
    }
    ~ComPtr() { Reset(); }

    T* Get() const { return ptr_; }
    T* operator->() const { return ptr_; }
    explicit operator bool() const { return ptr_ != nullptr; }
    // For CoCreateInstance / QueryInterface out-parameters.
    T** Put() {
        Reset();
        return &ptr_;
    }
    void** PutVoid() { return reinterpret_cast<void**>(Put()); }
    void Reset() {
        if (ptr_) std::exchange(ptr_, nullptr)->Release();
    }

   private:
    T* ptr_ = nullptr;
};

// One initialisation of the thread's OLE or COM apartment, undone when the owner goes. The
// uninitialize is owed only for an initialize that succeeded, S_FALSE (already initialised,
// counted again) included.
template <void(WINAPI* Uninitialize)()>
class ApartmentInitialization {
   public:
    explicit ApartmentInitialization(HRESULT result) : result_(result) {}
    ApartmentInitialization(const ApartmentInitialization&) = delete;
    ApartmentInitialization& operator=(const ApartmentInitialization&) = delete;
    ~ApartmentInitialization() {
        if (SUCCEEDED(result_)) Uninitialize();
    }
    HRESULT Result() const { return result_; }

   private:
    HRESULT result_;
};

// OleInitialize for the thread (the shell's link objects want OLE).
class OleInitialization : public ApartmentInitialization<::OleUninitialize> {
   public:
    OleInitialization() : ApartmentInitialization(::OleInitialize(nullptr)) {}
};

// CoInitializeEx for the thread, single-threaded unless said otherwise.
class ComInitialization : public ApartmentInitialization<::CoUninitialize> {
   public:
    explicit ComInitialization(DWORD model = COINIT_APARTMENTTHREADED)
        : ApartmentInitialization(::CoInitializeEx(nullptr, model)) {}
};

// Runs a one-off cleanup when the scope ends.
template <typename F>
class ScopeExit {
   public:
    explicit ScopeExit(F f) : f_(std::move(f)) {}
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;
    ~ScopeExit() {
        if (armed_) f_();
    }
    void Dismiss() { armed_ = false; }

   private:
    F f_;
    bool armed_ = true;
};

}  // namespace velmora
