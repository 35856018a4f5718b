// A window test's click on a button that a road's answers enable.
#pragma once

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include "frame/wizard/tests/fake_peers.h"

namespace frontendtest {

// Clicks `button` once it is shown and enabled; a failure naming the button
// when it is not within `ms` milliseconds.
inline ::testing::AssertionResult clickWhenReady(QPushButton* button, int ms) {
  if (!pumpUntil([&] { return button->isVisible() && button->isEnabled(); }, ms))
    return ::testing::AssertionFailure() << button->text().toStdString() << " never ready";
  QTest::mouseClick(button, Qt::LeftButton);
  return ::testing::AssertionSuccess();
}

}  // namespace frontendtest
