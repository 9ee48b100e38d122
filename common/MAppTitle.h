#pragma once

// The application title: the caption of every message box and the product
// name in the exe's version resource. Macros alone, so that the resource
// script can include this header as well as the C++ code, and the title is
// written in one place. UTF-8, the code page the resource script reads.

#define KIRVA_APP_TITLE "KIRVA マウスポインタ切り替えツール"
