// The stamp dialog's window (see stamp_form.h).
#include "frontends/boxset/labels/forms/stamp_form.h"

#include <QComboBox>
#include <QFontComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

#include "labels/print/dialogs/forms/form_parts.h"

namespace boxsetforms {

using labelforms::text;

namespace {

// The disc picture: the model's picture, the stamp's frame while it moves,
// the mouse handed to the model.
class StampViewer : public QWidget {
 public:
  // The widget is exactly as large as the picture, which is painted at 0,0, so mouse positions can
  // go to the model without conversion. The model is held by reference and must outlive the
  // viewer; both of its signals merely ask for a repaint.
  StampViewer(boxset::StampDialog& model, QWidget* parent) : QWidget(parent), model_(model) {
    setFixedSize(boxset::kViewerSide, boxset::kViewerSide);
    connect(&model_, &boxset::StampDialog::pictureChanged, this, qOverload<>(&QWidget::update));
    connect(&model_, &boxset::StampDialog::frameMoved, this, qOverload<>(&QWidget::update));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.drawImage(0, 0, model_.picture());
    // The frame comes after the picture so that it lies on top, and it is drawn only during a
    // drag.
    if (model_.moving()) {
      painter.setPen(QPen(Qt::black, 2, Qt::DotLine));
      painter.drawRect(model_.frameRect());
    }
  }
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return;
    model_.mouseDown(event->position().toPoint());
    // The model decides in mouseDown whether the press took hold of the stamp, so the cursor can
    // be chosen only after that call.
    setCursor(model_.moving() ? Qt::SizeAllCursor : Qt::ArrowCursor);
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    // Mouse tracking is off by default, so moves arrive only while a button is held down.
    model_.mouseMove(event->position().toPoint());
  }
  void mouseReleaseEvent(QMouseEvent*) override {
    model_.mouseUp();
    setCursor(Qt::ArrowCursor);
  }

 private:
  boxset::StampDialog& model_;
};

// The icon comes from the desktop's theme and can be null when the theme lacks it; the caller then
// has to supply a text.
QToolButton* toolButton(const char* icon, const QString& tip, bool checkable, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setIcon(QIcon::fromTheme(icon));
  button->setToolTip(tip);
  button->setCheckable(checkable);
  button->setAutoRaise(true);
  button->setFixedSize(26, 26);
  return button;
}

// The colours of the colour list, each with its swatch.
void fillColours(QComboBox* box) {
  const std::pair<const char*, QColor> colours[] = {{"Black", Qt::black},
                                                    {"Maroon", QColor(128, 0, 0)},
                                                    {"Green", QColor(0, 128, 0)},
                                                    {"Navy", QColor(0, 0, 128)},
                                                    {"Red", Qt::red},
                                                    {"Blue", Qt::blue},
                                                    {"Purple", QColor(128, 0, 128)},
                                                    {"Gray", Qt::gray},
                                                    {"White", Qt::white}};
  for (const auto& [name, colour] : colours) {
    QPixmap swatch(16, 12);
    swatch.fill(colour);
    // The colour itself is stored as the item's data, and takeControls reads it back from there,
    // so the names can change freely. The first item added to an empty combo box becomes the
    // current one, here Black.
    box->addItem(QIcon(swatch), name, colour);
  }
}

QLineEdit* stampEdit(QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  // The limit holds for typed text and for text set from the settings.
  edit->setMaxLength(boxset::kStampFieldLength);
  edit->setFixedWidth(110);
  return edit;
}

}  // namespace

// The controls are created and given their first values before any signal is connected, so the
// setup causes no redraw. The three text fields stay empty here and are filled in showEvent.
TfrmMergeLabel::TfrmMergeLabel(boxset::StampDialog& model, const QString& nextCaption,
                               QWidget* parent)
    : QDialog(parent), model_(model) {
  setWindowTitle("Merge Label");
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);

  RzFontComboBox1 = new QFontComboBox(this);
  RzFontComboBox1->setCurrentFont(QFont(model_.settings().fontFamily));
  cbxFontSize = new QComboBox(this);
  // The order matters: the position in this list is what the settings keep as sizeIndex, so Large
  // is 0, Medium 1 and Small 2.
  cbxFontSize->addItems({"Large", "Medium", "Small"});
  cbxFontSize->setCurrentIndex(model_.settings().sizeIndex);
  RzColorComboBox1 = new QComboBox(this);
  fillColours(RzColorComboBox1);
  sbtnBold = toolButton("format-text-bold", "Bold", true, this);
  sbtnItalic = toolButton("format-text-italic", "Italic", true, this);
  sbtnUnderline = toolButton("format-text-underline", "Underline", true, this);
  sbtnCenter = toolButton("format-justify-center", "Centre", false, this);
  sbtnMiddle = toolButton("align-vertical-center", "Middle", false, this);
  // Where the theme has no such icon, an up-down arrow character stands in for it.
  if (sbtnMiddle->icon().isNull()) sbtnMiddle->setText(QStringLiteral("\u2195"));

  auto* top = new QHBoxLayout;
  top->setSpacing(8);
  top->addWidget(RzFontComboBox1);
  top->addWidget(cbxFontSize);
  top->addWidget(RzColorComboBox1);
  auto* styles = new QHBoxLayout;
  styles->setSpacing(1);
  for (QToolButton* button : {sbtnBold, sbtnItalic, sbtnUnderline}) styles->addWidget(button);
  top->addLayout(styles);
  auto* middle = new QHBoxLayout;
  middle->setSpacing(1);
  middle->addWidget(sbtnCenter);
  middle->addWidget(sbtnMiddle);
  top->addLayout(middle);
  top->addStretch();

  imgViwer = new StampViewer(model_, this);
  // Both arrows are children of the picture and belong to no layout, so they lie over it and are
  // placed by hand.
  sbtnPrevious = toolButton("go-previous", "Previous disc", false, imgViwer);
  sbtnNext = toolButton("go-next", "Next disc", false, imgViwer);
  // The arrows keep 8 pixels from the edges. With buttons of 26 by 26, the top of both is at
  // kViewerSide - 34, and so is the left edge of the next arrow.
  sbtnPrevious->move(4 + 4, boxset::kViewerSide - 4 - 4 - sbtnPrevious->height());
  sbtnNext->move(boxset::kViewerSide - 8 - sbtnNext->width(),
                 boxset::kViewerSide - 8 - sbtnNext->height());

  edPrefix = stampEdit(this);
  edNumber = stampEdit(this);
  // Digits and dots in any mix can be typed, so 1.2.3 and an empty field pass while a minus sign
  // is refused.
  edNumber->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), edNumber));
  edPostfix = stampEdit(this);
  auto* fields = new QHBoxLayout;
  fields->setSpacing(16);
  const std::pair<QString, QLineEdit*> rows[] = {
      {text("Stamp.Label.Prefix.Caption", "Prefix:"), edPrefix},
      {text("Stamp.Label.Number.Caption", "Increment Number:"), edNumber},
      {text("Stamp.Label.Postfix.Caption", "Postfix:"), edPostfix}};
  for (const auto& [caption, edit] : rows) {
    auto* column = new QVBoxLayout;
    column->addWidget(new QLabel(caption, this));
    column->addWidget(edit);
    fields->addLayout(column);
  }
  fields->addStretch();

  btnApply = labelforms::panelButton(text("Button.Apply.Caption", "&Apply"), this);
  btnNext = labelforms::panelButton(nextCaption, this);
  // The Enter key goes to Next, not to Apply.
  btnNext->setDefault(true);
  auto* buttons = new QVBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnNext);
  buttons->addWidget(btnApply);
  fields->addLayout(buttons);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(12, 8, 12, 24);
  layout->addLayout(top);
  layout->addWidget(imgViwer, 0, Qt::AlignHCenter);
  layout->addLayout(fields);
  // The dialog keeps the size its layout asks for, so it follows the captions and fonts and cannot
  // be resized by the user.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // takeControls must come first, since the model draws from its settings. It reads all the
  // controls, so this lambda may be connected only once all of them exist.
  const auto redraw = [this] {
    takeControls();
    model_.redraw();
  };
  connect(RzFontComboBox1, &QFontComboBox::currentFontChanged, this, redraw);
  connect(cbxFontSize, &QComboBox::currentIndexChanged, this, redraw);
  connect(RzColorComboBox1, &QComboBox::currentIndexChanged, this, redraw);
  for (QToolButton* button : {sbtnBold, sbtnItalic, sbtnUnderline})
    connect(button, &QToolButton::toggled, this, redraw);
  // The text fields have no connection of their own: typing alone does not change the picture, and
  // Apply brings the new text into it. So does any other control here, because each of them takes
  // over all the values.
  connect(btnApply, &QPushButton::clicked, this, redraw);
  connect(sbtnCenter, &QToolButton::clicked, this, [this] {
    // The settings are brought up to date before the model centres, so that text typed since the
    // last redraw is included.
    takeControls();
    model_.centreHorizontally();
  });
  connect(sbtnMiddle, &QToolButton::clicked, this, [this] {
    takeControls();
    model_.centreVertically();
  });
  connect(sbtnPrevious, &QToolButton::clicked, this, [this] {
    // Text still in the fields is handed over before the model turns to another disc; the same
    // holds for the next arrow.
    takeControls();
    model_.showPreviousDisc();
  });
  connect(sbtnNext, &QToolButton::clicked, this, [this] {
    takeControls();
    model_.showNextDisc();
  });
  connect(btnNext, &QPushButton::clicked, this, [this] {
    // Text typed since the last Apply would otherwise be missing from the settings when the dialog
    // closes.
    takeControls();
    accept();
  });
}

void TfrmMergeLabel::takeControls() {
  // The reference leads into the model, so the assignments change its settings directly. Nothing
  // is redrawn here; that is left to the caller.
  boxset::StampSettings& stamp = model_.settings();
  stamp.prefix = edPrefix->text();
  stamp.number = edNumber->text();
  stamp.postfix = edPostfix->text();
  // Only the family name is taken from the font box; size and style come from the controls below.
  stamp.fontFamily = RzFontComboBox1->currentFont().family();
  stamp.sizeIndex = cbxFontSize->currentIndex();
  stamp.colour = RzColorComboBox1->currentData().value<QColor>();
  stamp.bold = sbtnBold->isChecked();
  stamp.italic = sbtnItalic->isChecked();
  stamp.underline = sbtnUnderline->isChecked();
}

void TfrmMergeLabel::showEvent(QShowEvent* event) {
  const boxset::StampSettings& stamp = model_.settings();
  // Filling the fields triggers no redraw, because no signal of theirs is connected. The other
  // controls are not set again and keep what the user last chose.
  edPrefix->setText(stamp.prefix);
  edNumber->setText(stamp.number);
  edPostfix->setText(stamp.postfix);
  // The model is activated before it is asked whether it still waits for a bitmap.
  model_.activate();
  // The hourglass until the first disc's label is there to show.
  if (model_.waitingForFirstBitmap()) {
    setCursor(Qt::BusyCursor);
    // The connection ends after the first picture, so later pictures no longer touch the cursor.
    // It is made only when there is something to wait for.
    connect(&model_, &boxset::StampDialog::pictureChanged, this, &QWidget::unsetCursor,
            Qt::SingleShotConnection);
  }
  QDialog::showEvent(event);
}

}  // namespace boxsetforms
