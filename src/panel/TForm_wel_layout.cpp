// The panel window's controls: the three steps and the countdown over the log on the
// left, the strip that shows or hides the debug pane, and the debug pane.
#include "widgets/Exception_guard.hpp"
#include "panel/Debug_pane.hpp"
#include "panel/TForm_wel.hpp"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace kw {

namespace {

// Only boldness is changed on a copy of the label's own font. That font already comes from the
// window's Tahoma 8, because build sets it before any child is created, so family and size are
// kept.
QLabel* make_label(const char* name, const char* text, QWidget* parent, bool bold = false)
{
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setObjectName(QString::fromUtf8(name));
    if (bold) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    return label;
}

QPushButton* make_button(const char* name, const char* text, QWidget* parent)
{
    auto* button = new QPushButton(QString::fromUtf8(text), parent);
    button->setObjectName(QString::fromUtf8(name));
    return button;
}

} // namespace

// Order matters here. The window font is set before any child exists so that every control
// inherits it. The left column and the strip have fixed widths, and only the debug pane stretches,
// so all width beyond the column and strip goes to that pane.
void TForm_wel::build()
{
    setObjectName(QStringLiteral("Form_wel"));
    setWindowTitle(QString::fromUtf8(caption));
    // System menu only: no minimise or maximise box.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    QFont tahoma = font();
    tahoma.setFamily(QStringLiteral("Tahoma"));
    tahoma.setPointSize(8);
    setFont(tahoma);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    // left_column_width together with expand_strip_width gives the window width that set_auto_size
    // locks when the debug pane is hidden.
    left_column_ = new QWidget(this);
    left_column_->setObjectName(QStringLiteral("Panel_left"));
    left_column_->setFixedWidth(left_column_width);
    auto* column = new QVBoxLayout(left_column_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(build_top_panel(left_column_));
    column->addWidget(build_survey_panel(left_column_));
    Memo_log = new QPlainTextEdit(left_column_);
    Memo_log->setObjectName(QStringLiteral("Memo_log"));
    Memo_log->setReadOnly(true);
    Memo_log->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo_log->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo_log->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Stretch 1 gives the log all the column height left under the top and survey panels.
    column->addWidget(Memo_log, 1);
    row->addWidget(left_column_);

    Panel_expand = new QToolButton(this);
    Panel_expand->setObjectName(QStringLiteral("Panel_expand"));
    Panel_expand->setText(QStringLiteral(">"));
    Panel_expand->setFixedWidth(expand_strip_width);
    // Fixed across and expanding down, so the strip is a narrow button as tall as the window.
    Panel_expand->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    row->addWidget(Panel_expand);

    RichEdit_debug = new Debug_pane(this);
    RichEdit_debug->setObjectName(QStringLiteral("RichEdit_debug"));
    row->addWidget(RichEdit_debug, 1);

    // Only created and timed here. The connect sequence's lock step starts it, and a successful
    // scan restart on disconnect stops it.
    Timer_config_time = new QTimer(this);
    Timer_config_time->setObjectName(QStringLiteral("Timer_config_time"));
    Timer_config_time->setInterval(countdown_interval_ms);

    // Initial size only: showEvent hides the pane and locks the width right after.
    resize(client_width, client_height);
}

// Column 0 holds the step numbers, columns 1 and 2 hold captions and wide controls, and column 3
// holds the short controls. Column 1 is the only one that stretches, so extra width goes to the
// captions.
QWidget* TForm_wel::build_top_panel(QWidget* parent)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(QStringLiteral("Panel_top"));
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setFixedHeight(top_panel_height);
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(2);

    Label2 = make_label("Label2", "1.", panel, true);
    Label1 = make_label("Label1", "Hasło konfiguracyjne centrali", panel);
    medt_check_password = new QLineEdit(panel);
    medt_check_password->setObjectName(QStringLiteral("medt_check_password"));
    // The length limit and the four-digit validator both apply, so the text can be no longer than
    // the smaller of the two.
    medt_check_password->setMaxLength(password_length);
    medt_check_password->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), medt_check_password));
    medt_check_password->setEchoMode(QLineEdit::Password);
    medt_check_password->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    medt_check_password->setFixedWidth(50);
    grid->addWidget(Label2, 0, 0);
    grid->addWidget(Label1, 0, 1, 1, 2);
    grid->addWidget(medt_check_password, 0, 3);

    Label3 = make_label("Label3", "2.", panel, true);
    Button_connect = make_button("Button_connect", "Połącz z centralą", panel);
    Button_disconnect = make_button("Button_disconnect", "Rozłącz", panel);
    // Disabled until a connect sequence leaves a connection that can be ended.
    Button_disconnect->setEnabled(false);
    grid->addWidget(Label3, 1, 0);
    grid->addWidget(Button_connect, 1, 1, 1, 2);
    grid->addWidget(Button_disconnect, 1, 3);

    Label4 = make_label("Label4", "3.", panel, true);
    Label5 = make_label("Label5", "Adres (czujka) do edycji", panel);
    ComboBox_adr = new QComboBox(panel);
    ComboBox_adr->setObjectName(QStringLiteral("ComboBox_adr"));
    ComboBox_adr->setEditable(false);
    Button_edit = make_button("Button_edit", "Wybierz", panel);
    grid->addWidget(Label4, 2, 0);
    grid->addWidget(Label5, 2, 1, 1, 3);
    grid->addWidget(ComboBox_adr, 3, 1, 1, 2);
    grid->addWidget(Button_edit, 3, 3);

    Label6 = make_label("Label6", "Automatyczne rozłączenie za", panel);
    Label_sec = make_label("Label_sec", "0s", panel);
    grid->addWidget(Label6, 4, 1, 1, 2);
    grid->addWidget(Label_sec, 4, 3);
    grid->setColumnStretch(1, 1);
    return panel;
}

// Must run after build, since it reads every button and the timer that build and
// build_survey_panel create. Each signal goes through connect_guarded, with the handler's name as
// the label for the guard.
void TForm_wel::connect_handlers()
{
    auto on_click = [this](QAbstractButton* button, const char* where, void (TForm_wel::*handler)()) {
        connect_guarded(button, &QAbstractButton::clicked, this, where, handler);
    };
    on_click(Button_connect, "Button_connectClick", &TForm_wel::Button_connectClick);
    on_click(Button_disconnect, "Button_disconnectClick", &TForm_wel::Button_disconnectClick);
    on_click(Button_edit, "Button_editClick", &TForm_wel::Button_editClick);
    on_click(Panel_expand, "Panel_expandClick", &TForm_wel::Panel_expandClick);
    connect_guarded(Timer_config_time, &QTimer::timeout, this, "Timer_config_timeTimer", &TForm_wel::Timer_config_timeTimer);
    on_click(Button_survey, "Button_surveyClick", &TForm_wel::Button_surveyClick);
    on_click(Button_survey_stop, "Button_survey_stopClick", &TForm_wel::Button_survey_stopClick);
    on_click(Button_read_dust, "Button_read_dustClick", &TForm_wel::Button_read_dustClick);
    on_click(Button_survey_report, "Button_survey_reportClick", &TForm_wel::Button_survey_reportClick);
}

// Automatic sizing: the window fits the left column and the strip, and keeps that width.
void TForm_wel::set_auto_size(bool on)
{
    auto_size_ = on;
    if (on) {
        // The width is locked to column plus strip. With a 300-pixel column and a 20-pixel strip,
        // for instance, the window stays exactly 320 wide and cannot be resized sideways.
        setFixedWidth(left_column_width + expand_strip_width);
    } else {
        // The lower limit stays at the collapsed width, while the upper limit is released so the
        // shown debug pane can take any extra width.
        setMinimumWidth(left_column_width + expand_strip_width);
        setMaximumWidth(QWIDGETSIZE_MAX);
    }
}

// The base handler runs first. Then every show puts the window back in the collapsed state,
// whatever state the pane was in when the window was last hidden.
void TForm_wel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    Exception_guard::run("FormShow", [this] {
        RichEdit_debug->hide();
        set_auto_size(true);
        Panel_expand->setText(QStringLiteral(">"));
    });
}

// isHidden tests the pane's own hidden flag, so the toggle works the same whether or not the
// window itself is visible.
void TForm_wel::Panel_expandClick()
{
    if (!RichEdit_debug->isHidden()) {
        RichEdit_debug->hide();
        set_auto_size(true);
        Panel_expand->setText(QStringLiteral(">"));
    } else {
        RichEdit_debug->show();
        // Auto size must be switched off before the resize, or the fixed width would keep the
        // window at the collapsed width.
        set_auto_size(false);
        Panel_expand->setText(QStringLiteral("<"));
        resize(debug_shown_width, height());
    }
}

bool TForm_wel::debug_pane_shown() const
{
    return !RichEdit_debug->isHidden();
}

} // namespace kw
