// The launcher's window (see main_form.h).
#include "launcher/forms/main_form.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "frame/forms/about_form.h"
#include "frame/icons/suite_icons.h"
#include "platform/core/timescale.h"
#include "suite/programs.h"

namespace launcher {
namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

// An application's cell in the lists: its picture over two lines of title.
const QSize kCellSize(104, 64);

}  // namespace

TfrmMain::TfrmMain(LauncherApp& app, QWidget* parent) : QWidget(parent), app_(app) {
  setWindowTitle(QString::fromUtf8(suite::launcherApp().title));
  resize(500, 350);

  // The tabs must exist before makeList, which adds each list to them. The lists are made in the
  // order of the Tab values, because activeTab casts the tab index straight to a Tab.
  PageControl1 = new QTabWidget(this);
  lvAppList = makeList(Tab::Jobs);
  lvTools = makeList(Tab::Tools);
  lvBunus = makeList(Tab::Bonus);

  lblAppTitle = new QLabel(this);
  QFont bold = lblAppTitle->font();
  bold.setBold(true);
  lblAppTitle->setFont(bold);
  txtAppExp = new QLabel(this);
  txtAppExp->setWordWrap(true);
  txtAppExp->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  txtAppExp->setMinimumHeight(2 * lblAppTitle->fontMetrics().lineSpacing());
  cbxLanuages = new QComboBox(this);  // a list to pick from: nothing is typed into it
  btnSet = new QPushButton(this);

  auto* chooserRow = new QHBoxLayout;
  chooserRow->addWidget(cbxLanuages, 1);
  chooserRow->addSpacing(8);
  chooserRow->addWidget(btnSet);
  chooserRow->addStretch(2);

  auto* separator = new QFrame(this);
  separator->setFrameShape(QFrame::HLine);
  separator->setFrameShadow(QFrame::Sunken);

  auto* pnlBottom = new QWidget(this);
  pnlBottom->setFixedHeight(48);
  btnLanguage = new QPushButton(pnlBottom);
  btnCancel = new QPushButton(pnlBottom);
  btnAbout = new QPushButton(pnlBottom);
  auto* buttons = new QHBoxLayout(pnlBottom);
  buttons->setContentsMargins(0, 0, 0, 0);
  buttons->addWidget(btnLanguage);
  buttons->addStretch(1);
  buttons->addWidget(btnCancel);
  buttons->addWidget(btnAbout);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 8, 8, 0);
  layout->addWidget(PageControl1, 1);
  layout->addWidget(lblAppTitle);
  layout->addWidget(txtAppExp);
  layout->addLayout(chooserRow);
  layout->addWidget(separator);
  layout->addWidget(pnlBottom);

  btnLanguage->setVisible(app_.offersLanguages());
  // Filling the box selects its first item. This happens before the signals are connected, so it
  // does not reach cbxLanuagesChange.
  for (const std::string& language : app_.languages()) cbxLanuages->addItem(qs(language));
  lblAppTitle->hide();
  txtAppExp->hide();
  showLanguageChooser(false);

  // Connected only now, since adding the first tab already changes the current index, at a time
  // when the labels did not exist yet.
  connect(PageControl1, &QTabWidget::currentChanged, this, &TfrmMain::lvAppListSelectItem);
  connect(cbxLanuages, &QComboBox::currentTextChanged, this, &TfrmMain::cbxLanuagesChange);
  connect(btnLanguage, &QPushButton::clicked, this, &TfrmMain::btnLanguageClick);
  connect(btnSet, &QPushButton::clicked, this, &TfrmMain::btnSetClick);
  connect(btnAbout, &QPushButton::clicked, this, &TfrmMain::btnAboutClick);
  connect(btnCancel, &QPushButton::clicked, this, &QWidget::close);
  connect(&app_, &LauncherApp::relabelled, this, &TfrmMain::LocalizeTexts);
  tmrArrangeUI.setSingleShot(true);
  tmrArrangeUI.setInterval(plat::scaled(5));
  connect(&tmrArrangeUI, &QTimer::timeout, this, [this] { btnAbout->setFocus(); });

  // The rows have to be there before LocalizeTexts, which sets the caption of each row from the
  // application at the same index.
  fillLists();
  PageControl1->setCurrentIndex(0);
  LocalizeTexts();
}

QListWidget* TfrmMain::makeList(Tab tab) {
  auto* list = new QListWidget;
  list->setViewMode(QListView::IconMode);
  list->setIconSize(QSize(32, 32));
  // Cells of one size with room around them, so the first row does not
  // touch the list's edge.
  list->setUniformItemSizes(true);
  list->setSpacing(6);
  list->setWordWrap(true);
  list->setMovement(QListView::Static);
  list->setResizeMode(QListView::Adjust);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->installEventFilter(this);
  // Both signals are needed: clicking the item that is already selected changes no selection, yet
  // it must close the language chooser and bring the description back.
  connect(list, &QListWidget::itemSelectionChanged, this, &TfrmMain::lvAppListSelectItem);
  connect(list, &QListWidget::itemClicked, this, &TfrmMain::lvAppListSelectItem);
  connect(list, &QListWidget::itemDoubleClicked, this, &TfrmMain::LaunchSelectedApp);
  lists_[static_cast<std::size_t>(tab)] = list;
  // The tab takes ownership of the list. Its title stays empty until LocalizeTexts sets it.
  PageControl1->addTab(list, {});
  return list;
}

// Rows are added in the order of app_.apps, so a row number is also the index of its application;
// selecting, launching and relabelling rely on this. Nothing is cleared first, so a second call
// would double the rows.
void TfrmMain::fillLists() {
  for (std::size_t t = 0; t < kTabCount; ++t) {
    for (const ListedApp& listed : app_.apps(static_cast<Tab>(t))) {
      const QIcon picture =
          listed.info ? icons::application(*listed.info) : icons::executableFile();
      auto* item = new QListWidgetItem(picture, qs(listed.caption));
      item->setSizeHint(kCellSize);
      lists_[t]->addItem(item);
    }
  }
}

Tab TfrmMain::activeTab() const { return static_cast<Tab>(PageControl1->currentIndex()); }

void TfrmMain::LocalizeTexts() {
  btnAbout->setText(qs(app_.text(kAboutCaption)));
  btnCancel->setText(qs(app_.text(kExitCaption)));
  btnLanguage->setText(qs(app_.text(kLanguageCaption)));
  btnSet->setText(qs(app_.text(kSetCaption)));
  for (std::size_t t = 0; t < kTabCount; ++t) {
    PageControl1->setTabText(static_cast<int>(t), qs(app_.text(kTabCaptions[t])));
    const auto& apps = app_.apps(static_cast<Tab>(t));
    for (int row = 0; row < lists_[t]->count(); ++row)
      lists_[t]->item(row)->setText(qs(apps[static_cast<std::size_t>(row)].caption));
  }
  // isHidden tells whether the chooser itself was hidden; isVisible would also be false while the
  // window is not yet shown. With the chooser open only its heading is renewed, because
  // lvAppListSelectItem would close it.
  if (!cbxLanuages->isHidden()) {
    lblAppTitle->setText(qs(app_.text(kSelectLanguage)));
  } else {
    lvAppListSelectItem();
  }
}

void TfrmMain::lvAppListSelectItem() {
  showLanguageChooser(false);
  QListWidget* list = this->list(activeTab());
  // -1 stands for no selection, as on a tab where nothing has been picked yet.
  const int row = list->selectedItems().isEmpty() ? -1 : list->row(list->selectedItems().first());
  const auto& apps = app_.apps(activeTab());
  if (row < 0 || static_cast<std::size_t>(row) >= apps.size()) {
    // The labels are emptied rather than hidden, so once shown they keep their place in the layout
    // and the lists above do not change height.
    lblAppTitle->clear();
    txtAppExp->clear();
    return;
  }
  lblAppTitle->setText(qs(apps[static_cast<std::size_t>(row)].caption));
  txtAppExp->setText(qs(apps[static_cast<std::size_t>(row)].description));
  lblAppTitle->show();
  txtAppExp->show();
}

void TfrmMain::LaunchSelectedApp() {
  QListWidget* list = this->list(activeTab());
  if (list->selectedItems().isEmpty()) return;
  // The selection is checked above because first() may not be called on an empty list.
  app_.launch(activeTab(), list->row(list->selectedItems().first()));
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
  // The Enter key starts the selection when it is let go, as the double-click does.
  if (event->type() == QEvent::KeyRelease) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // A held key can send repeated releases marked as auto-repeat. Skipping those starts the
    // program once, when the key is really let go.
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !key->isAutoRepeat()) {
      for (QListWidget* list : lists_) {
        // Only a release in one of the lists is used up here; any other goes on to the default
        // handling.
        if (list == watched) {
          LaunchSelectedApp();
          return true;
        }
      }
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TfrmMain::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The focus is set from the timer, after this event has been handled. Each new showing of the
  // window starts it again.
  tmrArrangeUI.start();
}

void TfrmMain::showLanguageChooser(bool shown) {
  cbxLanuages->setVisible(shown);
  btnSet->setVisible(shown);
}

void TfrmMain::btnLanguageClick() {
  lblAppTitle->setText(qs(app_.text(kSelectLanguage)));
  lblAppTitle->show();
  txtAppExp->hide();
  // The box is not editable, so this selects the matching item, or leaves the selection alone if
  // there is none. It can trigger cbxLanuagesChange, which is why the button is disabled last,
  // below.
  cbxLanuages->setCurrentText(qs(app_.language()));
  showLanguageChooser(true);
  btnSet->setEnabled(false);
}

void TfrmMain::cbxLanuagesChange() {
  // Going back to the language in use disables the button again, so only a real change can be set.
  btnSet->setEnabled(cbxLanuages->currentText().toStdString() != app_.language());
}

void TfrmMain::btnSetClick() {
  btnSet->setEnabled(false);
  // The chooser stays open, so a relabelling that follows renews its heading in the new language.
  // Selecting an application or changing the tab closes it.
  app_.setLanguage(cbxLanuages->currentText().toStdString());
}

void TfrmMain::btnAboutClick() {
  // The dialog lives on the stack: exec returns when it is closed, and it is destroyed before its
  // parent window could delete it.
  frame::TfrmAbout about(suite::launcherApp(), this);
  about.exec();
}

}  // namespace launcher
