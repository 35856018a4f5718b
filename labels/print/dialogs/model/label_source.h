// The label source dialog without its window: where the user chooses what
// is printed on a disc (a label file, a template design whose field texts
// the user edits, or a new label drawn in the outside label designer), sees
// it as a disc-shaped thumbnail, and, for the printer type of the chosen
// robot, picks the print quality and the disc colour of the tint.
//
// Three pages: 0 the source, 1 the template's field bars, 2 confirm. A label
// file goes 0 to 2, a template 0, 1, 2, a new design 0 and (after the
// designer's answer) 2. The dialog prints nothing; its host reads the
// results after it closed.
//
// Two modes: in the print-label program the dialog is a page of the host's
// wizard (its Back on page 0 and its OK return to the wizard, closing it any
// other way releases the robot and ends the program); every front end shows
// it as a plain modal dialog.
#pragma once

#include <QImage>
#include <QObject>
#include <filesystem>
#include <string>
#include <vector>

#include "labels/print/dialogs/model/disc_picture.h"
#include "labels/print/dialogs/model/template_fields.h"

namespace labeldialogs {

class DialogHost;

// Which buttons of the bottom panel show and which are usable.
struct SourceButtons {
  bool backShown = false, nextShown = true, okShown = false, setupShown = false;
  bool nextEnabled = true, cancelEnabled = true, backEnabled = true, setupEnabled = true;
};

class LabelSource : public QObject {
  Q_OBJECT
 public:
  enum class Mode { Wizard, Plain };
  enum class Choice { LabelFile, Template, NewDesign };
  // How the dialog closed.
  enum class Closed {
    Ok,          // a label was confirmed
    BackToStep,  // wizard: Back on page 0, the wizard returns to its step 1
    Cancel,      // Cancel, or plain mode's Back on page 0
    CloseBox,    // wizard: the window's close box (the robot is released)
  };

  // `templateFolder` (the program folder's "Template") is created.
  LabelSource(DialogHost& host, Mode mode, std::filesystem::path templateFolder,
              QObject* parent = nullptr);

  // Before the window shows (prepare, then showFirstPage): the choices the installed programs allow, the
  // buttons for the printer type, and page 0.
  void prepare();
  void showFirstPage();

  // Page 0 choices and what Next does with them: the form asks for a file
  // and hands it here (nothing when the user cancelled the file dialog).
  void setChoice(Choice choice) { choice_ = choice; }
  Choice choice() const { return choice_; }
  void chooseLabelFile(const std::filesystem::path& file);
  // False when the template is refused (no defaults file, no preview).
  bool chooseTemplate(const std::filesystem::path& file);
  // Next on pages 1 and 2, and on page 0 with a new design (starts the designer).
  void btnNextClick();
  void btnBackClick();
  void btnOKClick();
  void btnCancelClick();
  // The window is closing; in wizard mode a close not made by a button
  // releases the robot.
  void windowClosed();

  // The designer's answer: a label file (tmrLabelerDone), or none.
  void designerDelivered(const std::filesystem::path& file);
  void EnableButtons(bool enable);

  // Confirm page: the quality (0 Draft, 1 Normal, 2 Best) and the tint.
  void setQualityIndex(int index) { qualityIndex_ = index; }
  void SelectTint(int index);

  // Field bars of the template (texts cut to what an edit box holds).
  void setFieldText(int index, std::u16string text);
  const TemplateFields& fields() const { return fields_; }
  // Texts a host gives the macros T, t and S before showing the dialog.
  MacroTexts macroTexts;
  // Plain mode: whether Back on page 0 closes the dialog (the box set keeps
  // it open).
  bool backClosesOnFirstPage = true;
  // The caption word of the bars ("Field").
  std::u16string fieldCaption = u"Field";

  // State for the form.
  Mode mode() const { return mode_; }
  int page() const { return nPageIndex; }
  const SourceButtons& buttons() const { return buttons_; }
  bool templateAllowed() const { return templateAllowed_; }
  bool newDesignAllowed() const { return newDesignAllowed_; }
  int printerType() const { return printerType_; }
  const QImage& discThumbnail() const { return discThumbnail_; }
  const std::filesystem::path& templateFolder() const { return templateFolder_; }
  // Where the template dialog opens: the folder of the last template
  // chosen, else the program's template folder when it holds templates,
  // else the user's documents, where designs are kept.
  std::filesystem::path templateDialogFolder() const;
  const std::filesystem::path& pictureFolder() const { return lastPictureFolder_; }
  // How the picture looks on the disc: printer type, tint, calibration.
  DiscLook look() const;

  // Results.
  const std::filesystem::path& labelSource() const { return labelSource_; }
  bool isTemplate() const { return choice_ == Choice::Template; }
  std::vector<std::u16string> fieldTexts() const;  // the first nFieldCount bars
  int qualityIndex() const { return qualityIndex_; }
  int printQuality() const { return qualityIndex_ + 1; }  // 1 Draft, 2 Normal, 3 Best
  int tintIndex() const { return tintIndex_; }

 signals:
  void pageShown(int page);
  void buttonsChanged();
  void thumbnailChanged();
  void fieldsChanged();
  void closed(Closed how);
  // Something the user should read (a designer that cannot start, a paper
  // source that cannot be set), for a message box.
  void problem(QString title, QString text);

 private:
  void ShowPage();
  void ShowLabelPreview(const std::filesystem::path& file);
  void makeDiscThumbnail();
  void setManualPaperSource();
  void close(Closed how);
  void setButtons(const SourceButtons& buttons);

  DialogHost& host_;
  const Mode mode_;
  std::filesystem::path templateFolder_;
  std::filesystem::path lastPictureFolder_;
  std::filesystem::path lastTemplateFolder_;
  Choice choice_ = Choice::LabelFile;
  int nPageIndex = 0;
  bool bClosedByButton = false;
  bool templateAllowed_ = false;
  bool newDesignAllowed_ = false;
  int printerType_ = 0;
  int qualityIndex_ = 1;
  int tintIndex_ = 0;
  SourceButtons buttons_;
  bool buttonsOn_ = true;
  TemplateFields fields_;
  std::filesystem::path labelSource_;
  QImage plainThumbnail_;
  QImage discThumbnail_;
};

}  // namespace labeldialogs
