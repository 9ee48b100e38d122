#pragma once

// Position-independent x64 code that the driver carries as bytes and copies
// into the target. Each stub is assembled into the driver's read-only data
// (it never runs in the driver) between two labels, <name>_begin and
// <name>_end, so that its bytes and the offsets of its data fields can be
// taken from them. Assembly only comes as a string, hence the macros.

// Declares a label of a stub: a C symbol, so this stands at file scope.
#define KIRVA_STUB_LABEL(label) extern "C" const unsigned char label[]

// Assembles body (Intel syntax, a string literal) 16-byte aligned into
// read-only data between the labels name##_begin and name##_end, declares
// both, and goes back to the compiler's own syntax and section.
#define KIRVA_STUB(name, body)                                                             \
    KIRVA_STUB_LABEL(name##_begin);                                                        \
    KIRVA_STUB_LABEL(name##_end);                                                          \
    asm(".section .rdata,\"dr\"\n.intel_syntax noprefix\n.balign 16\n"                     \
        ".globl " #name "_begin\n" #name "_begin:\n" body "\n.globl " #name "_end\n" #name \
        "_end:\n"                                                                          \
        ".att_syntax prefix\n.text\n")
