// Small pieces the wizards' step pages are built of: a value shown on a
// confirmation page (plain text, selectable, wrapped), and a step's page
// holding its group box at the top.
#pragma once

class QGroupBox;
class QLabel;
class QWidget;

namespace wizard {

QLabel* valueLabel();
QWidget* groupPage(QGroupBox* group);

}  // namespace wizard
