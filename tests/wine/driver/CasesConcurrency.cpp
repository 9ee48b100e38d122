// Copies of the program switching at the same time. The writing part of a
// switch (key creation to pointer reload) is exclusive across copies in the
// user's session through a named mutex, which the driver can take itself: a
// switch then waits for it, without any box open, and completes whole once it
// is free; two copies pressing OK together each write a whole scheme.

#include <array>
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

constexpr std::array<CCase, 2> kConcurrencyCases{{
    {L"switch_lock_held",
     L"a switch waits for the lock held elsewhere, takes over an abandoned one, gives up after 10 s",
     WaitsForTheSwitchLock},
    {L"switch_two_copies", L"two copies press OK together, round after round: one whole scheme each time",
     TwoCopiesNeverMixTheirSchemes},
}};

const CCaseGroup kRegistered{kConcurrencyCases};

} // namespace

} // namespace kirva::wine
