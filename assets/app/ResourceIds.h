#pragma once

// Resource IDs shared by KIRVA_pointer.rc and the code. The main icon has the
// lowest ID, which makes it the executable's own icon.

#define IDI_KIRVA_POINTER 1
