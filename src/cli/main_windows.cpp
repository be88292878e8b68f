#include "cli/Cli.hpp"

#include "platform/Wide_text.hpp"

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <iostream>
#include <string>
#include <vector>
#include <windows.h>

// wmain: the narrow arguments would arrive in the ANSI code page and lose every
// letter outside it; the core takes UTF-8.
int wmain(int argc, wchar_t** wargv)
{
    std::vector<std::string> texts;
    for (int i = 0; i < argc; ++i)
        texts.push_back(kw::utf8_from_wide(wargv[i]));
    std::vector<const char*> argv;
    for (const auto& text : texts)
        argv.push_back(text.c_str());
    argv.push_back(nullptr);

    SetConsoleOutputCP(CP_UTF8);
    // The same bytes as on Linux: no "\r" before every "\n" for scripts reading the JSON.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    return kw::cli::run(argc, argv.data(), std::cout, std::cerr);
}
