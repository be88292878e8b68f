// The program speaks Polish in the toolkit's own dialogs too, and its windows carry
// their own captions with nothing appended by the platform.
#include "app/Application_setup.hpp"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>
#include <gtest/gtest.h>

namespace kw {
namespace {

// Takes the translators a test installed off the application again.
void remove_translators()
{
    for (QTranslator* t : qApp->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(t);
        delete t;
    }
}

QStringList texts_of(const QWidget& dialog)
{
    QStringList texts;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        texts << label->text();
    for (const QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
        texts << button->text();
    return texts;
}

TEST(Application_setup, file_dialogs_and_standard_buttons_are_polish)
{
    ASSERT_NE(install_qt_translations(*qApp), nullptr) << "qtbase_pl.qm (qt6-translations-l10n) is missing";

    QMessageBox question(QMessageBox::Question, QStringLiteral("t"), QStringLiteral("?"),
                         QMessageBox::Yes | QMessageBox::No | QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(question.button(QMessageBox::Yes)->text(), QStringLiteral("&Tak"));
    EXPECT_EQ(question.button(QMessageBox::No)->text(), QStringLiteral("&Nie"));
    EXPECT_EQ(question.button(QMessageBox::Cancel)->text(), QStringLiteral("Anuluj"));

    for (const auto mode : {QFileDialog::AcceptOpen, QFileDialog::AcceptSave}) {
        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(mode);
        const QStringList texts = texts_of(dialog);
        for (const char* english : {"Look in:", "File &name:", "Files of type:", "&Open", "&Save", "Cancel"})
            EXPECT_FALSE(texts.contains(QString::fromLatin1(english))) << english << " in " << texts.join('|').toStdString();
        EXPECT_TRUE(texts.contains(QStringLiteral("Szukaj w:"))) << texts.join('|').toStdString();
        EXPECT_TRUE(texts.contains(QStringLiteral("Anuluj"))) << texts.join('|').toStdString();
    }
    remove_translators();
}

TEST(Application_setup, window_titles_get_nothing_appended)
{
    const QString name = QCoreApplication::applicationName();
    const QLocale locale;
    set_up_application(*qApp);
    EXPECT_EQ(QLocale().language(), QLocale::Polish); // dates and sizes in the dialogs too
    // A display name set on its own would be appended to every title by the platform;
    // without one, the display name is the application name, whatever that becomes.
    QCoreApplication::setApplicationName(QStringLiteral("probe"));
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QStringLiteral("probe"));
    QCoreApplication::setApplicationName(name);
    QLocale::setDefault(locale);
    remove_translators();
}

} // namespace
} // namespace kw
