// Copies of the program switching at the same time. The writing part of a
// switch (key creation to pointer reload) is exclusive across copies in the
// user's session through a named mutex, which the driver can take itself: a
// switch then waits for it, without any box open, with its window still
// answering, and completes whole once it is free; two copies pressing OK
// together each write a whole scheme.

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "CaseSupport.h"
#include "Cases.h"
#include "Expectations.h"
#include "MessageBoxProbe.h"
#include "Registry.h"
#include "RegistryCalls.h"
#include "RoleFiles.h"
#include "Text.h"
#include "ToolFolder.h"
#include "ToolRun.h"
#include "Wait.h"
#include "WindowProbe.h"
#include "common/MTexts.h"
#include "host/win32/CWinHandle.h"

namespace kirva::wine {

namespace {

// The name of the program's switch lock (the Win32 host's kSwitchLockName).
constexpr wchar_t kSwitchLockName[] = L"Local\\KIRVA_pointer.switch";
// How long the program waits for the lock before it gives up with an error.
constexpr std::chrono::milliseconds kProgramLockTimeout = 10s;
// How deep below data the two-copies case puts its pointer files, in folders
// of one letter: the Unix path below the prefix has to stay within 4096 bytes.
constexpr int kDeepFolderLevels = 500;
// How long the driver keeps the lock while it watches a waiting switch.
constexpr std::chrono::milliseconds kHoldPeriod = 2s;
// How long the answering case keeps it: past the 5 s after which the system
// marks a window that takes no messages as not responding, and within the
// program's own bound.
constexpr std::chrono::milliseconds kLongHoldPeriod = 8s;
// How long the window may take to answer a message while the switch waits.
constexpr std::chrono::milliseconds kReplyBound = 1s;

// The switch lock taken by the driver, as another copy of the program would
// hold it; released when the object goes.
class CHeldLock {
public:
    explicit CHeldLock(CReport& report) : mMutex(CreateMutexW(nullptr, FALSE, kSwitchLockName)) {
        const DWORD error = GetLastError();
        report.Require(static_cast<bool>(mMutex), L"driver opens the switch lock",
                       L"CreateMutexW error " + std::to_wstring(error));
        const DWORD wait = WaitForSingleObject(mMutex.Get(), static_cast<DWORD>(kBoxTimeout.count()));
        report.Require(wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED, L"driver holds the switch lock",
                       L"wait result " + std::to_wstring(wait));
        mHeld = true;
    }
    CHeldLock(const CHeldLock&) = delete;
    CHeldLock& operator=(const CHeldLock&) = delete;
    ~CHeldLock() { Release(); }

    void Release() {
        if (mHeld) {
            ReleaseMutex(mMutex.Get());
            mHeld = false;
        }
    }

private:
    CKernelHandle mMutex;
    bool mHeld = false;
};

// True when a thread that has not taken the switch lock can take it at once:
// no switch of any copy holds it.
bool SwitchLockIsFree() {
    bool free = false;
    std::thread([&free] {
        const CKernelHandle mutex(CreateMutexW(nullptr, FALSE, kSwitchLockName));
        if (static_cast<bool>(mutex) && WaitForSingleObject(mutex.Get(), 0) == WAIT_OBJECT_0) {
            free = true;
            ReleaseMutex(mutex.Get());
        }
    }).join();
    return free;
}

// The text of the program's error box for a Win32 error code: the system's
// description (without its line break), or the program's own text for an
// error the system has none for (Wine has none for WAIT_TIMEOUT), and the
// code as 8 hex digits.
std::wstring Win32ErrorText(DWORD code) {
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
        reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring description(buffer != nullptr ? buffer : L"", buffer != nullptr ? length : 0);
    LocalFree(buffer);
    while (!description.empty() && (description.back() == L'\r' || description.back() == L'\n')) {
        description.pop_back();
    }
    if (length == 0) {
        description = Wide(texts::kUnexpectedError);
    }
    return description + L"\r\n" + Hex32(code).substr(2);
}

// Clicks a switch button and answers its confirmation with OK; the switch
// then runs on in the program.
void StartSwitch(CToolRun& run, int buttonId, const std::wstring& confirmText, const std::wstring& what) {
    run.Click(buttonId);
    const CMessageBoxInfo confirmation = run.ExpectBox(ConfirmationBox(confirmText), what + L": confirmation");
    run.Answer(confirmation, IDOK, what + L": confirmation");
}

// Waits out the hold period and checks that the switch has not touched the
// registry meanwhile: no call, no changed value, no box.
void ExpectSwitchWaiting(CReport& report, const CToolRun& run, const CRegistryCalls& calls, const CExpectedCalls& sofar,
                         const CRoleValues& roles, const std::wstring& what) {
    const bool boxAppeared = WaitUntil(kHoldPeriod, [&] { return !MessageBoxesOf(run.Process().Id()).empty(); });
    report.Expect(!boxAppeared, what + L": no box while the switch waits for the lock");
    report.Expect(run.Process().IsRunning(), what + L": program still running");
    calls.Expect(report, sofar, what + L": nothing written while the lock is held elsewhere");
    ExpectRoles(report, roles, what + L": registry unchanged while the lock is held elsewhere");
    ExpectFinishingValues(report, false, what + L": registry unchanged while the lock is held elsewhere");
}

// A switch waits while the driver holds the lock and completes whole once it
// is released; a lock whose holder ended without releasing it (abandoned) is
// taken over; a lock held past the program's bound ends the switch with the
// timeout's error box, and nothing is written.
void WaitsForTheSwitchLock(CCaseContext& context) {
    CReport& report = context.report;
    const CToolFolder tool(CCaseContext::ToolDir(L"locked"), context.builtExe);
    NameEveryRolesOwnFile(tool);
    SeedOldScheme();

    CToolRun run = CToolRun::Shown(report, tool.ExePath());
    const CRegistryCalls calls(run);
    {
        CHeldLock lock(report);
        StartSwitch(run, kIdSetToMyPointer, ConfirmMyPointerText(), L"custom switch, lock held");
        ExpectSwitchWaiting(report, run, calls, {.creates = 0, .writes = 0}, {}, L"custom switch, lock held");
        lock.Release();
        const CMessageBoxInfo done = run.ExpectBox(CompletionBox(), L"custom switch, lock released");
        report.Expect(SwitchLockIsFree(), L"custom switch, lock released: the lock is free while the box is open");
        run.Answer(done, IDOK, L"custom switch, lock released");
    }
    ExpectRoles(report, OwnFiles(tool, kRoles), L"after the waiting custom switch");
    ExpectFinishingValues(report, true, L"after the waiting custom switch");
    calls.Expect(report, {.creates = 1, .writes = 17, .reloads = 1, .closes = 1}, L"after the waiting custom switch");

    // A holder that ends without releasing the lock: the next switch takes
    // the abandoned lock over and writes the whole scheme. The driver keeps
    // its handle open, or the mutex would go with the thread.
    CKernelHandle abandoned;
    std::thread([&abandoned] { abandoned = CKernelHandle(CreateMutexW(nullptr, TRUE, kSwitchLockName)); }).join();
    report.Require(static_cast<bool>(abandoned), L"a thread took the switch lock and ended without releasing it");
    run.SwitchAndExpect(kIdSetToWindowsPointer, ConfirmWindowsPointerText(), CompletionBox(),
                        L"standard switch, lock abandoned");
    ExpectRoles(report, Emptied(kRoles), L"after the abandoned lock");
    calls.Expect(report, {.creates = 2, .writes = 34, .reloads = 2, .closes = 2}, L"after the abandoned lock");
    abandoned.Reset();

    // Held for longer than the program waits: the switch gives up before the
    // key, with the error box for WAIT_TIMEOUT.
    SeedOldScheme();
    {
        CHeldLock lock(report);
        StartSwitch(run, kIdSetToMyPointer, ConfirmMyPointerText(), L"custom switch, lock never released");
        const bool boxAppeared = WaitUntil(kProgramLockTimeout - 1s,
                                           [&] { return !MessageBoxesOf(run.Process().Id()).empty(); });
        report.Expect(!boxAppeared, L"custom switch, lock never released: no box before the program's bound");
        const CMessageBoxInfo error = run.ExpectBox({Win32ErrorText(WAIT_TIMEOUT), L"stop", {IDOK}},
                                                    L"custom switch, lock never released");
        run.Answer(error, IDOK, L"custom switch, lock never released");
    }
    ExpectRoles(report, {}, L"after the timed-out switch");
    ExpectFinishingValues(report, false, L"after the timed-out switch");
    calls.Expect(report, {.creates = 2, .writes = 34, .reloads = 2, .closes = 2}, L"after the timed-out switch");
    run.ExitWithButton(L"exit");
}

// Sends the window one message after another from a thread of its own, each
// bounded, until stopped, and keeps the slowest reply and the unanswered
// ones: a window that stops taking messages for the bound or longer shows
// here.
class CReplyWatch {
public:
    explicit CReplyWatch(HWND window)
        : mThread([this, window] {
              while (!mStop.load()) {
                  const auto sent = std::chrono::steady_clock::now();
                  DWORD_PTR result = 0;
                  const LRESULT answered = SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG,
                                                               static_cast<UINT>(kReplyBound.count()), &result);
                  const auto took = std::chrono::duration_cast<std::chrono::microseconds>(
                      std::chrono::steady_clock::now() - sent);
                  ++mProbes;
                  mUnanswered += answered == 0 ? 1 : 0;
                  mSlowest = std::max(mSlowest, took);
                  Sleep(10);
              }
          }) {}
    CReplyWatch(const CReplyWatch&) = delete;
    CReplyWatch& operator=(const CReplyWatch&) = delete;
    ~CReplyWatch() { Stop(); }

    void Stop() {
        mStop.store(true);
        if (mThread.joinable()) {
            mThread.join();
        }
    }

    // Read once stopped.
    [[nodiscard]] int Probes() const { return mProbes; }
    [[nodiscard]] int Unanswered() const { return mUnanswered; }
    [[nodiscard]] std::chrono::microseconds Slowest() const { return mSlowest; }

private:
    std::atomic<bool> mStop{false};
    int mProbes = 0;
    int mUnanswered = 0;
    std::chrono::microseconds mSlowest{0};
    std::thread mThread;
};

// Invalidates the window with its controls and waits for the window and the
// focused button to have painted again.
bool RepaintsWithin(HWND window, HWND control, std::chrono::milliseconds bound) {
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    return WaitUntil(bound, [&] {
        return GetUpdateRect(window, nullptr, FALSE) == FALSE && GetUpdateRect(control, nullptr, FALSE) == FALSE;
    });
}

// What a user may do while the switch waits: click each of the three
// buttons, press Space on the two switch buttons, and close the window by its
// close command (the close box, Alt+F4 and the system menu give that).
void UseTheWindowMeanwhile(const CToolRun& run) {
    for (const int id : {kIdSetToMyPointer, kIdSetToWindowsPointer, kIdExit}) {
        run.Click(id);
    }
    for (const int id : {kIdSetToMyPointer, kIdSetToWindowsPointer}) {
        PostMessageW(run.Control(id), WM_KEYDOWN, VK_SPACE, 1);
        PostMessageW(run.Control(id), WM_KEYUP, VK_SPACE, static_cast<LPARAM>(KF_UP | KF_REPEAT) << 16 | 1);
    }
    PostMessageW(run.MainWindow(), WM_SYSCOMMAND, SC_CLOSE, 0);
}

std::wstring Milliseconds(std::chrono::microseconds time) {
    const long long tenths = (time.count() + 50) / 100;
    return std::to_wstring(tenths / 10) + L"." + std::to_wstring(tenths % 10) + L" ms";
}

// While a switch waits 8 s for the lock held elsewhere, the window answers
// every message within a second and paints again when asked; its input is
// refused as under a box: clicks and keys start no second switch, and neither
// the exit button nor the close command closes it. Once the lock is free the
// switch completes whole. A WM_CLOSE that reaches the window during a wait,
// as it may during a box, closes it once that switch has ended.
void WindowAnswersWhileTheSwitchWaits(CCaseContext& context) {
    CReport& report = context.report;
    const CToolFolder tool(CCaseContext::ToolDir(L"answers"), context.builtExe);
    NameEveryRolesOwnFile(tool);
    SeedOldScheme();

    CToolRun run = CToolRun::Shown(report, tool.ExePath());
    const CRegistryCalls calls(run);
    const HWND window = run.MainWindow();
    const std::wstring what = L"custom switch, lock held 8 s";
    {
        CHeldLock lock(report);
        StartSwitch(run, kIdSetToMyPointer, ConfirmMyPointerText(), what);
        const auto release = std::chrono::steady_clock::now() + kLongHoldPeriod;
        CReplyWatch replies(window);

        Sleep(1000);
        report.Expect(IsWindowEnabled(window) == FALSE, what + L": input refused while the switch waits");
        const HWND focus = FocusOf(window);
        UseTheWindowMeanwhile(run);
        int repaints = 0;
        int repainted = 0;
        for (const auto at : {2s, 4s, 6s, 7s}) {
            std::this_thread::sleep_until(release - kLongHoldPeriod + at);
            ++repaints;
            repainted += RepaintsWithin(window, focus != nullptr ? focus : window, kReplyBound) ? 1 : 0;
        }
        std::this_thread::sleep_until(release);
        replies.Stop();

        report.Expect(replies.Unanswered() == 0 && replies.Slowest() < kReplyBound,
                      what + L": every message answered within 1 s",
                      std::to_wstring(replies.Unanswered()) + L" of " + std::to_wstring(replies.Probes()) +
                          L" unanswered, slowest reply " + Milliseconds(replies.Slowest()));
        report.Note(what + L": " + std::to_wstring(replies.Probes()) + L" messages, slowest reply " +
                    Milliseconds(replies.Slowest()));
        report.Expect(repainted == repaints, what + L": painted again each time it was asked",
                      std::to_wstring(repainted) + L" of " + std::to_wstring(repaints));
        report.Expect(MessageBoxesOf(run.Process().Id()).empty(), what + L": no box, so no second switch started");
        report.Expect(IsWindow(window) != FALSE, what + L": the window stays while the switch waits");
        calls.Expect(report, {.creates = 0, .writes = 0}, what + L": nothing written while the lock is held elsewhere");

        lock.Release();
        const CMessageBoxInfo done = run.ExpectBox(CompletionBox(), what + L", then released");
        report.ExpectEqual(what + L", then released: boxes open", 1,
                           static_cast<long long>(MessageBoxesOf(run.Process().Id()).size()));
        calls.Expect(report, {.creates = 1, .writes = 17, .reloads = 1, .closes = 1}, what + L", then released");
        run.Answer(done, IDOK, what + L", then released");
    }
    run.ExpectNoBox(what);
    report.Expect(run.Process().IsRunning(), what + L": still open after the switch: the close command was refused");
    ExpectRoles(report, OwnFiles(tool, kRoles), L"after the switch that waited 8 s");
    ExpectFinishingValues(report, true, L"after the switch that waited 8 s");

    const std::wstring closing = L"standard switch, WM_CLOSE while it waits";
    SeedOldScheme();
    {
        CHeldLock lock(report);
        StartSwitch(run, kIdSetToWindowsPointer, ConfirmWindowsPointerText(), closing);
        PostMessageW(window, WM_CLOSE, 0, 0);
        ExpectSwitchWaiting(report, run, calls, {.creates = 1, .writes = 17}, {}, closing);
        report.Expect(IsWindow(window) != FALSE, closing + L": the window stays while the switch waits");
        lock.Release();
        const CMessageBoxInfo done = run.ExpectBox(CompletionBox(), closing + L", then released");
        calls.Expect(report, {.creates = 2, .writes = 34, .reloads = 2, .closes = 2}, closing + L", then released");
        run.Answer(done, IDOK, closing + L", then released");
    }
    run.ExpectExit(closing + L": closed once the switch has ended");
    ExpectRoles(report, Emptied(kRoles), L"after the standard switch that waited");
    ExpectFinishingValues(report, true, L"after the standard switch that waited");
}

// The one box of a copy, checked by what it says. With two copies their boxes
// open over each other, so neither pixels nor focus can be read reliably; the
// single-copy cases check those.
HWND ExpectBoxSaying(CReport& report, const CToolRun& run, const std::wstring& text, const std::wstring& what) {
    const HWND box = WaitForMessageBox(run.Process().Id(), kBoxTimeout);
    report.Require(box != nullptr, what + L": box shown");
    report.ExpectEqual(what + L": text", text, TextOf(GetDlgItem(box, 0xFFFF)));
    return box;
}

// How the pointer key's roles compare with two whole schemes.
struct CSchemeMix {
    int ofFirst = 0;
    int ofSecond = 0;
    int other = 0;
};

CSchemeMix CompareRoles(const CRoleValues& first, const CRoleValues& second) {
    CSchemeMix mix;
    for (const wchar_t* role : kRoles) {
        const std::optional<CRegValue> value = ReadValue(kCursorsKey, role);
        if (value == first.at(role)) {
            ++mix.ofFirst;
        } else if (value == second.at(role)) {
            ++mix.ofSecond;
        } else {
            ++mix.other;
        }
    }
    return mix;
}

// Settings naming every role's own file deep below data. Each existence test
// of such a path walks every folder on the way, which stretches a switch: a
// plain one is over sooner than two copies clicked together even start under
// Wine, so only long switches overlap often enough for a missing lock to be
// caught.
CRoleValues LayOutDeepRoleFiles(const CToolFolder& tool) {
    std::wstring deep;
    for (int level = 0; level < kDeepFolderLevels; ++level) {
        deep += L"d\\";
    }
    std::wstring settings;
    CRoleValues values;
    for (const wchar_t* role : kRoles) {
        const std::wstring relative = deep + OwnFileOf(role);
        settings += std::wstring(role) + L"=" + relative + L"\r\n";
        tool.AddPointerFile(relative);
        values[role] = RegSz(tool.DataPath(relative));
    }
    tool.WriteSettings(L"KIRVA_pointer.ini", settings);
    return values;
}

// Two copies, in folders of their own, press OK at the same moment, round
// after round: every round ends with exactly one whole scheme in the key
// (never roles of both) and with the completion box in both copies.
void TwoCopiesNeverMixTheirSchemes(CCaseContext& context) {
    CReport& report = context.report;
    constexpr int kRounds = 40;
    const CToolFolder first(CCaseContext::ToolDir(L"first"), context.builtExe);
    const CToolFolder second(CCaseContext::ToolDir(L"second"), context.builtExe);
    const CRoleValues firstScheme = LayOutDeepRoleFiles(first);
    const CRoleValues secondScheme = LayOutDeepRoleFiles(second);

    std::array<CToolRun, 2> runs{CToolRun::Shown(report, first.ExePath()), CToolRun::Shown(report, second.ExePath())};
    int firstWon = 0;
    int secondWon = 0;
    for (int round = 1; round <= kRounds; ++round) {
        const std::wstring what = L"round " + std::to_wstring(round);
        SeedOldScheme();
        std::array<HWND, 2> confirmations{};
        for (std::size_t i = 0; i < runs.size(); ++i) {
            runs[i].Click(kIdSetToMyPointer);
            confirmations[i] = ExpectBoxSaying(report, runs[i], ConfirmMyPointerText(),
                                               what + L", copy " + std::to_wstring(i + 1) + L": confirmation");
        }
        // OK in both, back to back; alternate which goes first.
        const std::size_t lead = static_cast<std::size_t>(round % 2);
        report.Require(PressBoxButton(confirmations[lead], IDOK) && PressBoxButton(confirmations[1 - lead], IDOK),
                       what + L": OK pressed in both copies");
        for (HWND confirmation : confirmations) {
            report.Require(
                WaitUntil(kBoxTimeout, [&] { return !IsWindow(confirmation) || !IsWindowVisible(confirmation); }),
                what + L": both confirmations closed");
        }
        for (std::size_t i = 0; i < runs.size(); ++i) {
            const std::wstring copy = what + L", copy " + std::to_wstring(i + 1);
            const HWND done = ExpectBoxSaying(report, runs[i], Wide(texts::kSwitchFinished), copy + L": completion");
            report.Require(PressBoxButton(done, IDOK), copy + L": completion answered");
        }
        for (CToolRun& run : runs) {
            report.Require(WaitUntil(kBoxTimeout, [&] { return MessageBoxesOf(run.Process().Id()).empty(); }),
                           what + L": completion boxes closed");
        }
        const CSchemeMix mix = CompareRoles(firstScheme, secondScheme);
        const bool whole = (mix.ofFirst == 15 || mix.ofSecond == 15) && mix.other == 0;
        report.Expect(whole, what + L": the key holds one whole scheme",
                      std::to_wstring(mix.ofFirst) + L" roles of the first copy, " + std::to_wstring(mix.ofSecond) +
                          L" of the second, " + std::to_wstring(mix.other) + L" others");
        ExpectFinishingValues(report, true, what);
        (mix.ofFirst == 15 ? firstWon : secondWon) += whole ? 1 : 0;
    }
    report.Note(std::to_wstring(kRounds) + L" rounds: the first copy's scheme last in " + std::to_wstring(firstWon) +
                L", the second's in " + std::to_wstring(secondWon));
    for (CToolRun& run : runs) {
        run.ExitWithButton(L"exit");
    }
}

constexpr std::array<CCase, 3> kConcurrencyCases{{
    {L"switch_lock_held",
     L"a switch waits for the lock held elsewhere, takes over an abandoned one, gives up after 10 s",
     WaitsForTheSwitchLock},
    {L"switch_lock_window_answers",
     L"while a switch waits 8 s for the lock the window answers and paints; input refused, close deferred",
     WindowAnswersWhileTheSwitchWaits},
    {L"switch_two_copies", L"two copies press OK together, round after round: one whole scheme each time",
     TwoCopiesNeverMixTheirSchemes},
}};

const CCaseGroup kRegistered{kConcurrencyCases};

} // namespace

} // namespace kirva::wine
