// The label preview window (see preview_form.h).
#include "labels/print/dialogs/forms/preview_form.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QtConcurrent>

#include "frame/forms/window_place.h"
#include "labels/print/dialogs/model/dialog_host.h"
#include "labels/print/dialogs/model/label_source.h"

namespace labelforms {

using labeldialogs::kPreviewSide;

// Shows one label picture in a fixed window and builds it on a worker thread. Showing or
// activating the window leads to FormActivate(), which gathers a request on the main thread, shows
// the bare disc and starts the build; the watcher's finished signal then brings the picture back
// to the main thread. ready_ is the gate: while it is false no second build starts and closing is
// refused. The source and the host are held by reference and must outlive the window.
TfrmPreview::TfrmPreview(const labeldialogs::LabelSource& source, labeldialogs::DialogHost& host,
                         QWidget* parent)
    : QDialog(parent),
      source_(source),
      host_(host) {
  setWindowTitle("Preview");
  frame::makeFixedDialog(this, QSize(kPreviewSide + 18, kPreviewSide + 18));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 8, 8, 8);
  imgPreview = new QLabel(this);
  imgPreview->setFixedSize(kPreviewSide + 2, kPreviewSide + 2);
  imgPreview->setFrameShape(QFrame::Box);
  imgPreview->setLineWidth(1);
  layout->addWidget(imgPreview);
  connect(&building_, &QFutureWatcher<labeldialogs::PreviewPicture>::finished, this, [this] {
    const labeldialogs::PreviewPicture picture = building_.result();
    problem_ = picture.problem;
    if (!problem_.empty()) host_.diagLog("Preview: " + problem_);
    showPicture(picture.picture);
    // ready_ turns true before pictureShown is emitted, so a receiver may close the window or ask
    // for problem() straight away.
    ready_ = true;
    QGuiApplication::restoreOverrideCursor();
    emit pictureShown();
  });
}

TfrmPreview::~TfrmPreview() {
  // A build still under way is waited for. Its finished signal can no longer reach the lambda once
  // the watcher is gone, so the wait cursor set by FormActivate() is taken back here; override
  // cursors stack and would otherwise stay.
  if (building_.isRunning()) {
    building_.waitForFinished();
    QGuiApplication::restoreOverrideCursor();
  }
}

void TfrmPreview::showEvent(QShowEvent* event) {
  frame::placeAsAsked(this);
  QDialog::showEvent(event);
  // The first build starts here. An activation that arrives while it runs is dropped by the ready_
  // test.
  FormActivate();
}

void TfrmPreview::changeEvent(QEvent* event) {
  // Each activation builds the picture again (the source may have changed).
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && ready_ && isVisible())
    FormActivate();
  QDialog::changeEvent(event);
}

void TfrmPreview::closeEvent(QCloseEvent* event) {
  if (!ready_) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void TfrmPreview::FormActivate() {
  if (!ready_) return;
  ready_ = false;
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  // Everything the build needs is copied into the request here, so the worker uses neither the
  // widgets nor the model. Field texts are fetched for a template alone.
  labeldialogs::PreviewRequest request;
  request.source = source_.labelSource();
  if (source_.isTemplate()) request.fields = source_.fieldTexts();
  request.renderer = host_.rendererPath();
  request.tempFolder = host_.tempFolder();
  request.look = source_.look();
  QImage white(kPreviewSide, kPreviewSide, QImage::Format_RGB32);
  white.fill(Qt::white);
  showPicture(labeldialogs::discPicture(white, kPreviewSide, request.look));
  // The request is captured by value, because this function returns while the build is still
  // running.
  building_.setFuture(QtConcurrent::run([request] { return labeldialogs::buildPreview(request); }));
}

void TfrmPreview::showPicture(const QImage& picture) {
  imgPreview->setPixmap(QPixmap::fromImage(picture));
}

}  // namespace labelforms
