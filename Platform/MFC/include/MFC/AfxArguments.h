// The program's arguments as it received them, beside their UTF-16 form (__argc, __wargv).
//
// Implementation notes: AfxWinMain keeps them for the life of the process, __argv[0] being the
// program's path as given; null before it runs. Bytes that are not UTF-8 reach __wargv as U+FFFD, so
// a program that must not take one name for another checks __argv.
#pragma once

#include <MFC/Afx.h>

extern "C" KVS_MFC_API char** __argv;
