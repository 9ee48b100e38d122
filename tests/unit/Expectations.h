#pragma once

// What the program must show and walk, as the unit tests and the host tests
// check it: the texts of its boxes, their styles, the pointer roles in the
// order the switches take them and the registry key they write. The texts are
// spelled out here as the program must show them, character for character,
// and not taken from the program's own text table (common/MTexts.h): a slip
// there must fail the tests, not pass them. The Wine cases have theirs in
// tests/wine/driver/Expectations.h.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kirva::testing {

// Every box bears the application title.
inline const std::u16string kAppTitle = u"KIRVA マウスポインタ切り替えツール";

// What the boxes of a switch say.
inline const std::u16string kConfirmMyPointer = u"マウスポインタをKIRVAデザインに切り替えます。\r\nよろしいですか？";
inline const std::u16string kConfirmWindowsPointer =
    u"マウスポインタをWindows標準のデザインに切り替えます。\r\nよろしいですか？";
inline const std::u16string kSwitchFinished = u"マウスポインタの切り替えが終了しました。";

// The descriptions of the program's errors; the key-open error of the custom
// switch adds "(code)", the missing-file error the file's full path.
inline const std::u16string kAppInitFailed = u"アプリケーションの初期化に失敗しました。";
inline const std::u16string kPointerSetFailed = u"マウスポインタの設定に失敗しました。";
inline const std::u16string kPointerFileMissing = u"マウスポインタファイルがありません。";
// The errors of the platform's numbering that the program raises itself
// (numbers 6 and 7), in the platform's wording.
inline const std::u16string kOverflow = u"オーバーフローしました。";
inline const std::u16string kOutOfMemory = u"メモリが不足しています。";

// The error box: the description, CR LF and the number line.
inline std::u16string ErrorBoxText(const std::u16string& description, std::u16string_view numberLine) {
    return description + u"\r\n" + std::u16string(numberLine);
}

// The three box styles, as MessageBox flags.
inline constexpr std::uint32_t kConfirmStyle = 0x21;     // OK and Cancel, question icon
inline constexpr std::uint32_t kInformationStyle = 0x40; // OK, information icon
inline constexpr std::uint32_t kErrorStyle = 0x10;       // OK, stop icon

// The key of the user's pointer scheme under HKEY_CURRENT_USER, and the
// bookkeeping value that a switch sets to 0 after the roles.
inline constexpr std::u16string_view kCursorsKey = u"Control Panel\\Cursors";
inline constexpr std::u16string_view kSchemeSource = u"Scheme Source";

// The fifteen pointer roles in the order the switches walk them.
inline constexpr std::array<std::u16string_view, 15> kPointerRoles{
    u"AppStarting", u"Arrow",    u"Crosshair", u"Hand",     u"Help",   u"IBeam",   u"No",  u"NWPen",
    u"SizeAll",     u"SizeNESW", u"SizeNS",    u"SizeNWSE", u"SizeWE", u"UpArrow", u"Wait"};

} // namespace kirva::testing
