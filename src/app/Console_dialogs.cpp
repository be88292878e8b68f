/*
 * Answers dialogs without a user: each message is counted and printed to standard error, and each
 * question is printed and answered no.
 */
#include "app/Console_dialogs.hpp"

#include <cstdio>

namespace kw {

void Console_dialogs::message(const QString& text)
{
    ++messages_;
    std::fprintf(stderr, "message: %s\n", qPrintable(text));
}

bool Console_dialogs::question(const QString& text)
{
    std::fprintf(stderr, "question (answered no): %s\n", qPrintable(text));
    return false;
}

} // namespace kw
