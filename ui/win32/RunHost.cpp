/*
 * Lets a worker thread do a long job while the window's thread keeps its message loop running. Run
 * starts the thread and pumps messages, dropping keyboard, mouse and drop input aimed at the
 * window, until a kDone message posted by the worker arrives. From the worker, Call sends a
 * function to a hidden message-only window and waits for it to run on the window's thread; Post
 * queues one without waiting. An exception thrown by the job is rethrown in Run, and one thrown by
 * a called function is rethrown in Call.
 */
#include "ui/win32/RunHost.h"

#include <exception>
#include <memory>
#include <thread>

namespace kolvi::win32 {
namespace {

constexpr wchar_t kClass[] = L"KolviRunHost";
constexpr UINT kCall = WM_APP + 1, kPost = WM_APP + 2, kDone = WM_APP + 3;

}  // namespace

W32RunHost::W32RunHost(HWND window) : window_(window) {
    // The class is registered once per process, on the first construction.
    static const bool registered = [] {
        WNDCLASSEXW cls{};
        cls.cbSize = sizeof cls;
        cls.lpfnWndProc = Procedure;
        cls.hInstance = ::GetModuleHandleW(nullptr);
        cls.lpszClassName = kClass;
        return ::RegisterClassExW(&cls) != 0;
    }();
    (void)registered;
    messages_ = ::CreateWindowExW(0, kClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  ::GetModuleHandleW(nullptr), nullptr);
    ::SetWindowLongPtrW(messages_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

W32RunHost::~W32RunHost() {
    if (messages_) ::DestroyWindow(messages_);
}

LRESULT CALLBACK W32RunHost::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<W32RunHost*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
        // lParam points to a function in Call's frame, which lives until SendMessageW returns.
        case kCall:
            (*reinterpret_cast<const std::function<void()>*>(lParam))();
            return 0;
        // Takes ownership of the function that Post allocated on the heap and deletes it after it
        // has run.
        case kPost: {
            std::unique_ptr<std::function<void()>> fn(
                reinterpret_cast<std::function<void()>*>(lParam));
            (*fn)();
            return 0;
        }
        case kDone:
            if (self) self->done_ = true;
            return 0;
        default:
            return ::DefWindowProcW(window, message, wParam, lParam);
    }
}

// Alt+F4 and input to other windows, such as dialogs shown through Call, pass through.
bool W32RunHost::IsWindowInput(const MSG& m) const {
    const bool keys = m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST;
    const bool mouse = m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST;
    if (!keys && !mouse && m.message != WM_DROPFILES) return false;
    if (m.message == WM_SYSKEYDOWN && m.wParam == VK_F4) return false;  // Alt+F4 closes
    return m.hwnd == window_ || ::IsChild(window_, m.hwnd);
}

void W32RunHost::Run(const std::function<void()>& work) {
    std::exception_ptr failure;
    done_ = false;
    // Captures by reference; join before returning keeps failure and work alive while the thread
    // uses them.
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        // Queued behind everything the run posted, so the bar has taken every value.
        ::PostMessageW(messages_, kDone, 0, 0);
    });
    MSG message;
    while (!done_ && ::GetMessageW(&message, nullptr, 0, 0) > 0) {
        // Dropped input is neither translated nor dispatched.
        if (IsWindowInput(message)) continue;
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    // GetMessageW returned 0 for WM_QUIT, so message.wParam holds the exit code. Only messages_ is
    // served until kDone, so the worker's Calls and Posts still run and it can finish.
    if (!done_) {
        // The program is ending (WM_QUIT): hand the quit on once the run is over.
        const int code = static_cast<int>(message.wParam);
        while (!done_ && ::GetMessageW(&message, messages_, 0, 0) > 0) ::DispatchMessageW(&message);
        ::PostQuitMessage(code);
    }
    worker.join();
    if (failure) std::rethrow_exception(failure);
}

// SendMessageW from the worker blocks until the window's thread has run fn; from the window's own
// thread it runs fn directly.
void W32RunHost::Call(const std::function<void()>& fn) {
    std::exception_ptr failure;
    const std::function<void()> guarded = [&] {
        try {
            fn();
        } catch (...) {
            failure = std::current_exception();
        }
    };
    ::SendMessageW(messages_, kCall, 0, reinterpret_cast<LPARAM>(&guarded));
    if (failure) std::rethrow_exception(failure);
}

// Ownership passes to the message; if the post fails, the function is deleted here.
void W32RunHost::Post(std::function<void()> fn) {
    auto* posted = new std::function<void()>(std::move(fn));
    if (!::PostMessageW(messages_, kPost, 0, reinterpret_cast<LPARAM>(posted))) delete posted;
}

}  // namespace kolvi::win32
