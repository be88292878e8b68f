// The main window's frame: top panel with the status lamps and the two commands,
// left panel with the page buttons and the other windows' buttons, and the pages.
#include "app/Combo_box.hpp"
#include "app/Editor_view.hpp"
#include "app/Flow_layout.hpp"
#include "widgets/Lamp.hpp"
#include "app/TForm_main.hpp"
#include "app/Page_button.hpp"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace kw {

namespace {

// Bold, word-wrapped and named so it can be found by object name; used for the two lamp states.
QLabel* status_label(const char* name, const char* text, QWidget* parent)
{
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setObjectName(QString::fromLatin1(name));
    // The longer states ("CZUJKA KRV58 PODŁĄCZONA + BŁĄD ODCZYTU OPCJI") wrap in a narrow window.
    label->setWordWrap(true);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}

// The read and write buttons: bold and at least 130 by 48 pixels, so they keep their size when the
// top panel reflows.
QPushButton* command_button(const char* name, const char* text, QWidget* parent)
{
    auto* button = new QPushButton(QString::fromUtf8(text), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setMinimumSize(130, 48);
    QFont f = button->font();
    f.setBold(true);
    button->setFont(f);
    return button;
}

} // namespace

// Builds the whole window: the top panel across, then the left panel beside the stacked pages. The
// pages are added in address, configuration, advanced order, so their stack indexes are 0, 1 and
// 2. The read and write timers get timer_interval_ms but are not started here; new_detector starts
// them.
void TForm_main::build()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 6, 6, 6);
    outer->setSpacing(6);
    outer->addWidget(build_top_panel());

    auto* body = new QHBoxLayout;
    body->setSpacing(6);
    body->addWidget(build_left_panel());

    PageControl = new QStackedWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    TabSheet_adr = build_address_page();
    TabSheet_config = build_configuration_page();
    TabSheet_adv = build_advanced_page();
    PageControl->addWidget(TabSheet_adr);
    PageControl->addWidget(TabSheet_config);
    PageControl->addWidget(TabSheet_adv);
    // Stretch 1 gives the pages all the width the fixed-width left panel leaves.
    body->addWidget(PageControl, 1);
    // The body takes all the height left under the top panel.
    outer->addLayout(body, 1);

    Timer_read = new QTimer(this);
    Timer_read->setObjectName(QStringLiteral("Timer_read"));
    Timer_read->setInterval(timer_interval_ms);
    Timer_write = new QTimer(this);
    Timer_write->setObjectName(QStringLiteral("Timer_write"));
    Timer_write->setInterval(timer_interval_ms);
}

// The lamps and their states, the exchange address and the temperatures; the two
// commands; the progress. The blocks stand side by side where the window is wide
// enough and under each other where it is not.
QWidget* TForm_main::build_top_panel()
{
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel_top"));
    panel->setFrameShape(QFrame::StyledPanel);
    auto* flow = new Flow_layout(panel, 8, 6);
    flow->setContentsMargins(8, 6, 8, 6);

    auto* status = new QWidget(panel);
    auto* grid = new QGridLayout(status);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);
    // Lamps in column 0 aligned to the top, their states in column 1, the exchange address and the
    // temperatures in column 2.
    Shape_dongle = new Lamp(status);
    Shape_dongle->setObjectName(QStringLiteral("Shape_dongle"));
    Label_dev_state = status_label("Label_dev_state", "DONGLE USB", status);
    Shape_osd = new Lamp(status);
    Shape_osd->setObjectName(QStringLiteral("Shape_osd"));
    Label_osd_info = status_label("Label_osd_info", "KRV58 INFO", status);
    grid->addWidget(Shape_dongle, 0, 0, Qt::AlignTop);
    grid->addWidget(Label_dev_state, 0, 1);
    grid->addWidget(Shape_osd, 1, 0, Qt::AlignTop);
    grid->addWidget(Label_osd_info, 1, 1);

    // Filled from comm_address_items, in that order.
    ComboBox_comm_adr = new Combo_box(status);
    ComboBox_comm_adr->setObjectName(QStringLiteral("ComboBox_comm_adr"));
    ComboBox_comm_adr->setToolTip(QStringLiteral("Adres czujki, z którą program się komunikuje"));
    for (const auto& item : comm_address_items())
        ComboBox_comm_adr->addItem(QString::fromStdString(item));
    // Up to 20 addresses show in the open list before it scrolls.
    ComboBox_comm_adr->setMaxVisibleItems(20);
    grid->addWidget(ComboBox_comm_adr, 0, 2, Qt::AlignTop);

    auto* temperatures = new QHBoxLayout;
    Label_T1 = new QLabel(QStringLiteral("T1 = ?"), status);
    Label_T1->setObjectName(QStringLiteral("Label_T1"));
    Label_T2 = new QLabel(QStringLiteral("T2 = ?"), status);
    Label_T2->setObjectName(QStringLiteral("Label_T2"));
    // Room for "T1 = -10.5°C", so the block keeps its width as readings come and go.
    const int temperature_width = Label_T1->fontMetrics().horizontalAdvance(QStringLiteral("T1 = -10.5°C")) + 4;
    // Both labels get the same minimum, so the two readings stay in line.
    Label_T1->setMinimumWidth(temperature_width);
    Label_T2->setMinimumWidth(temperature_width);
    temperatures->addWidget(Label_T1);
    temperatures->addWidget(Label_T2);
    grid->addLayout(temperatures, 1, 2, Qt::AlignTop);
    // Only the state column stretches, so long states take the spare width and the address and
    // temperatures keep theirs.
    grid->setColumnStretch(1, 1);
    // The status block goes in with a stretch of 1; the command buttons below go in without one.
    flow->add_widget(status, 1);

    auto* commands = new QWidget(panel);
    auto* buttons = new QHBoxLayout(commands);
    buttons->setContentsMargins(0, 0, 0, 0);
    Button_read_krv58 = command_button("Button_read_krv58", "Odczytaj z KRV58", commands);
    Button_write_krv58 = command_button("Button_write_krv58", "Wyslij do KRV58", commands);
    buttons->addWidget(Button_read_krv58);
    buttons->addWidget(Button_write_krv58);
    flow->add_widget(commands);

    auto* progress = new QWidget(panel);
    auto* progress_row = new QHBoxLayout(progress);
    progress_row->setContentsMargins(0, 0, 0, 0);
    ProgressBar = new QProgressBar(progress);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    // The bar starts with the read command's range; begin_command sets the maximum again for each
    // command.
    ProgressBar->setRange(0, read_progress_max);
    ProgressBar->setValue(0);
    ProgressBar->setTextVisible(false);
    ProgressBar->setMaximumHeight(14);
    ProgressBar->setMinimumWidth(120);
    Label_time_left = new QLabel(progress);
    Label_time_left->setObjectName(QStringLiteral("Label_time_left"));
    Label_progress = new QLabel(QStringLiteral("[...]"), progress);
    Label_progress->setObjectName(QStringLiteral("Label_progress"));
    Label_progress->setWordWrap(true);
    // The bar gets three parts of the row's spare width to the progress text's two; the time left
    // takes only what it needs.
    progress_row->addWidget(ProgressBar, 3);
    progress_row->addWidget(Label_time_left);
    progress_row->addWidget(Label_progress, 2);
    flow->add_widget(progress, 1, true);
    return panel;
}

// A fixed 165-pixel column: the three page buttons at the top, a stretch, then the buttons for the
// other windows at the bottom.
QWidget* TForm_main::build_left_panel()
{
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel_left"));
    panel->setFixedWidth(165);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    SpeedButton_adr = new Page_button(QStringLiteral("1. Zmiana adresu czujki"), panel);
    SpeedButton_adr->setObjectName(QStringLiteral("SpeedButton_adr"));
    SpeedButton_config = new Page_button(QStringLiteral("2. Zmiana  wybranych   parametrów czujki"), panel);
    SpeedButton_config->setObjectName(QStringLiteral("SpeedButton_config"));
    SpeedButton_adv = new Page_button(QStringLiteral("3. Ustawianie parametrów czujki z pliku"), panel);
    SpeedButton_adv->setObjectName(QStringLiteral("SpeedButton_adv"));
    column->addWidget(SpeedButton_adr);
    column->addWidget(SpeedButton_config);
    column->addWidget(SpeedButton_adv);
    column->addStretch(1);

    Button_wel = new QPushButton(QStringLiteral("WEL36..."), panel);
    Button_wel->setObjectName(QStringLiteral("Button_wel"));
    Button_wel->setEnabled(false); // "/wel" enables it
    SpeedButton_tov = new QPushButton(QStringLiteral("TOV36..."), panel);
    SpeedButton_tov->setObjectName(QStringLiteral("SpeedButton_tov"));
    Button_production = new QPushButton(QStringLiteral("Prod..."), panel);
    Button_production->setObjectName(QStringLiteral("Button_production"));
    Button_production->setEnabled(false); // "/prod" shows and enables it
    Button_production->setVisible(false);
    column->addWidget(Button_wel);
    column->addWidget(SpeedButton_tov);
    // Created after the production button but added before it, so the production button ends up
    // last in the column.
    Button_history = new QPushButton(QStringLiteral("Historia..."), panel);
    Button_history->setObjectName(QStringLiteral("Button_history"));
    column->addWidget(Button_history);
    column->addWidget(Button_production);
    return panel;
}

// Wraps a page's content so it scrolls only vertically. With widgetResizable the content follows
// the viewport's width, which lets its rows flow at that width.
QScrollArea* TForm_main::make_scroll_box(const QString& name, QWidget* content)
{
    auto* box = new QScrollArea;
    box->setObjectName(name);
    box->setWidgetResizable(true);
    box->setFrameShape(QFrame::NoFrame);
    // StrongFocus lets the box take keyboard focus by tab and by click.
    box->setFocusPolicy(Qt::StrongFocus);
    // The page is as tall as its controls at the page's width. Its minimum height (every
    // caption wrapped at its narrowest) would otherwise leave blank space below them.
    content->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    // Never wider than the page: the rows flow onto further lines instead.
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setWidget(content);
    return box;
}

} // namespace kw
