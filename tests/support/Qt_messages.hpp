#pragma once
// Warnings the toolkit printed while a test ran (collected by the test main).
#include <QString>
#include <QStringList>

namespace kw::test {
QStringList& qt_warnings();
} // namespace kw::test
