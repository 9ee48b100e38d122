#pragma once

// Every text of the program's own that the user sees, in one place, so that
// code and tests use the very same characters.

#include <string_view>

#include "common/MAppTitle.h"

namespace kirva::texts {

// The narrow literal of the shared header, joined to u"", is a UTF-16 literal.
inline constexpr std::u16string_view kAppTitle = u"" KIRVA_APP_TITLE;
inline constexpr std::u16string_view kWindowTitle = u"ハルセナ KIRVA マウスポインタ 切り替えツール";

inline constexpr std::u16string_view kSetToMyPointerCaption = u"KIRVAデザインのマウスポインタに切り替えます";
inline constexpr std::u16string_view kSetToWindowsPointerCaption = u"Windows標準のマウスポインタに切り替えます";
inline constexpr std::u16string_view kExitCaption = u"終了";
inline constexpr std::u16string_view kButtonFontFace = u"ＭＳ Ｐゴシック";

inline constexpr std::u16string_view kConfirmQuestion = u"よろしいですか？";
inline constexpr std::u16string_view kConfirmMyPointer = u"マウスポインタをKIRVAデザインに切り替えます。";
inline constexpr std::u16string_view kConfirmWindowsPointer = u"マウスポインタをWindows標準のデザインに切り替えます。";
inline constexpr std::u16string_view kSwitchFinished = u"マウスポインタの切り替えが終了しました。";

inline constexpr std::u16string_view kAppInitFailed = u"アプリケーションの初期化に失敗しました。";
inline constexpr std::u16string_view kPointerSetFailed = u"マウスポインタの設定に失敗しました。";
inline constexpr std::u16string_view kPointerFileMissing = u"マウスポインタファイルがありません。";

// Descriptions of the errors the program raises on its own behalf, worded as
// the platform words them.
inline constexpr std::u16string_view kOverflow = u"オーバーフローしました。";
inline constexpr std::u16string_view kOutOfMemory = u"メモリが不足しています。";
inline constexpr std::u16string_view kUnexpectedError = u"予期しないエラーが発生しました。";

} // namespace kirva::texts
