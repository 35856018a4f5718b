// TfrmPreview, the label preview: the chosen label source as it will look on
// the disc, 480 pixels across, built anew each time the window becomes
// active. A design is rendered off the main thread; the window shows the bare
// disc meanwhile and cannot be closed until the picture is there.
#pragma once

#include <QDialog>
#include <QFutureWatcher>

#include "labels/print/dialogs/model/label_preview.h"

class QLabel;

namespace labeldialogs {
class DialogHost;
class LabelSource;
}  // namespace labeldialogs

namespace labelforms {

class TfrmPreview : public QDialog {
  Q_OBJECT
 public:
  TfrmPreview(const labeldialogs::LabelSource& source, labeldialogs::DialogHost& host,
              QWidget* parent = nullptr);
  ~TfrmPreview() override;

  QLabel* imgPreview = nullptr;
  // The picture is built (closing is allowed).
  bool ready() const { return ready_; }
  // Why the disc shows no label, when it does not.
  const std::string& problem() const { return problem_; }

 signals:
  void pictureShown();

 protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void FormActivate();
  void showPicture(const QImage& picture);

  const labeldialogs::LabelSource& source_;
  labeldialogs::DialogHost& host_;
  QFutureWatcher<labeldialogs::PreviewPicture> building_;
  bool ready_ = true;
  std::string problem_;
};

}  // namespace labelforms
