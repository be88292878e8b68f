// The main window's frame: top panel with the status lamps and the two commands,
// left panel with the page buttons and the other windows' buttons, and the pages.
#include "app/Combo_box.hpp"
#include "app/Editor_view.hpp"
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

QLabel* status_label(const char* name, const char* text, QWidget* parent)
{
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setMinimumWidth(300);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}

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
    body->addWidget(PageControl, 1);
    outer->addLayout(body, 1);

    Timer_read = new QTimer(this);
    Timer_read->setObjectName(QStringLiteral("Timer_read"));
    Timer_read->setInterval(timer_interval_ms);
    Timer_write = new QTimer(this);
    Timer_write->setObjectName(QStringLiteral("Timer_write"));
    Timer_write->setInterval(timer_interval_ms);
}

QWidget* TForm_main::build_top_panel()
{
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel_top"));
    panel->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(8, 6, 8, 6);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);

    Shape_dongle = new Lamp(panel);
    Shape_dongle->setObjectName(QStringLiteral("Shape_dongle"));
    Label_dev_state = status_label("Label_dev_state", "DONGLE USB", panel);
    Shape_osd = new Lamp(panel);
    Shape_osd->setObjectName(QStringLiteral("Shape_osd"));
    Label_osd_info = status_label("Label_osd_info", "KRV58 INFO", panel);
    grid->addWidget(Shape_dongle, 0, 0);
    grid->addWidget(Label_dev_state, 0, 1);
    grid->addWidget(Shape_osd, 1, 0);
    grid->addWidget(Label_osd_info, 1, 1);

    ComboBox_comm_adr = new Combo_box(panel);
    ComboBox_comm_adr->setObjectName(QStringLiteral("ComboBox_comm_adr"));
    ComboBox_comm_adr->setToolTip(QStringLiteral("Adres czujki, z którą program się komunikuje"));
    for (const auto& item : comm_address_items())
        ComboBox_comm_adr->addItem(QString::fromStdString(item));
    ComboBox_comm_adr->setMaxVisibleItems(20);
    grid->addWidget(ComboBox_comm_adr, 0, 2);

    auto* temperatures = new QHBoxLayout;
    Label_T1 = new QLabel(QStringLiteral("T1 = ?"), panel);
    Label_T1->setObjectName(QStringLiteral("Label_T1"));
    Label_T2 = new QLabel(QStringLiteral("T2 = ?"), panel);
    Label_T2->setObjectName(QStringLiteral("Label_T2"));
    Label_T1->setMinimumWidth(90);
    Label_T2->setMinimumWidth(90);
    temperatures->addWidget(Label_T1);
    temperatures->addWidget(Label_T2);
    grid->addLayout(temperatures, 1, 2);

    Button_read_krv58 = command_button("Button_read_krv58", "Odczytaj z KRV58", panel);
    Button_write_krv58 = command_button("Button_write_krv58", "Wyslij do KRV58", panel);
    grid->addWidget(Button_read_krv58, 0, 3, 2, 1);
    grid->addWidget(Button_write_krv58, 0, 4, 2, 1);

    ProgressBar = new QProgressBar(panel);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setRange(0, read_progress_max);
    ProgressBar->setValue(0);
    ProgressBar->setTextVisible(false);
    ProgressBar->setMaximumHeight(14);
    Label_progress = new QLabel(QStringLiteral("[...]"), panel);
    Label_progress->setObjectName(QStringLiteral("Label_progress"));
    grid->addWidget(ProgressBar, 2, 0, 1, 3);
    grid->addWidget(Label_progress, 2, 3, 1, 2);
    grid->setColumnStretch(1, 1);
    return panel;
}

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
    column->addWidget(Button_production);
    return panel;
}

QScrollArea* TForm_main::make_scroll_box(const QString& name, QWidget* content)
{
    auto* box = new QScrollArea;
    box->setObjectName(name);
    box->setWidgetResizable(true);
    box->setFrameShape(QFrame::NoFrame);
    box->setFocusPolicy(Qt::StrongFocus);
    box->setWidget(content);
    return box;
}

} // namespace kw
