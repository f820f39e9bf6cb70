// SPDX-License-Identifier: GPL-3.0-or-later
#include <QFontInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/ui/window_test_support.h"
#include "ui/memo_lines.h"
#include "ui/tform1.h"
#include "window_rules/window_layout.h"

namespace homofon {
namespace {

using testing::TemporaryDirectory;
using testing::TestApplication;

// The window as the person first sees it. The key directory is empty: these
// tests press buttons only to see that they are pressed.
class WindowTest : public ::testing::Test {
 protected:
  // The application object has to exist before a widget is built, so TestApplication() comes
  // first. The wait for activation matters because a window that is not active has no focus
  // widget, on which the Tab and Enter tests rest. A failed wait ends SetUp, and the test body
  // does not run.
  void SetUp() override {
    TestApplication();
    window_ = std::make_unique<TForm1>(directory_.Path());
    window_->show();
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  }

  TForm1& Window() { return *window_; }

 private:
  // Declared before window_ and so destroyed after it: the directory outlives the window that was
  // given its path.
  TemporaryDirectory directory_;
  std::unique_ptr<TForm1> window_;
};

// The length goes along with the pointer because a string_view need not end in a null character.
QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QRect Rect(const LayoutRect& place) {
  return QRect(place.left, place.top, place.width, place.height);
}

struct ControlCase {
  std::string name;
  const char* class_name;
  QRect place;  // within the client area
  QString caption;
};

// The layout both windows read, in pixels at 96 pixels per inch, with the
// class that stands for each kind of control here.
std::vector<ControlCase> Controls() {
  std::vector<ControlCase> cases;
  for (const ControlLayout& control : kWindowLayout.controls) {
    // A kind that is neither label nor area counts as a button, so a new ControlKind would need
    // its own branch here.
    const char* class_name = control.kind == ControlKind::kLabel  ? "QLabel"
                             : control.kind == ControlKind::kArea ? "QPlainTextEdit"
                                                                  : "QPushButton";
    cases.push_back(
        {std::string(control.name), class_name, Rect(control.place), FromUtf8(control.caption)});
  }
  return cases;
}

// mapTo adds up the offsets of the parents between the control and the window, so a scrolled page
// shows in the result; the control's own pos() would not tell. The window must be an ancestor of
// the control.
QRect PlaceInClientArea(QWidget& window, const QWidget& control) {
  return QRect(control.mapTo(&window, QPoint(0, 0)), control.size());
}

TEST_F(WindowTest, ControlsHaveTheirDesignedNamesClassesPlacesAndCaptions) {
  for (const ControlCase& c : Controls()) {
    SCOPED_TRACE(c.name);
    auto* control = Window().findChild<QWidget*>(QString::fromStdString(c.name));
    ASSERT_NE(control, nullptr);
    EXPECT_STREQ(control->metaObject()->className(), c.class_name);
    const QRect place = PlaceInClientArea(Window(), *control);
    EXPECT_EQ(place.topLeft(), c.place.topLeft());
    if (auto* label = qobject_cast<QLabel*>(control)) {
      EXPECT_EQ(label->text(), c.caption);
      // A caption is sized to its text: at least the designed size, and all
      // of its text shows whatever face stands in for the designed one.
      EXPECT_GE(place.width(), c.place.width());
      EXPECT_GE(place.height(), c.place.height());
      EXPECT_GE(place.width(), label->sizeHint().width());
      EXPECT_EQ(label->focusPolicy(), Qt::NoFocus);
    } else {
      EXPECT_EQ(place.size(), c.place.size());
    }
    if (auto* button = qobject_cast<QPushButton*>(control)) {
      EXPECT_EQ(button->text(), c.caption);
      // Neither flag may be set: a default button can be pressed by Enter while another control
      // has the focus, which EnterInAnAreaPressesNoButton rules out.
      EXPECT_FALSE(button->isDefault());
      EXPECT_FALSE(button->autoDefault());
    }
    EXPECT_EQ(control->font(), Window().font());
  }
}

TEST_F(WindowTest, WindowHasItsCaptionPlaceSizeAndFont) {
  EXPECT_EQ(Window().windowTitle(), FromUtf8(kWindowLayout.caption));
  // Offscreen there is no frame, so the client area is the whole window.
  EXPECT_EQ(Window().frameGeometry(), Rect(kWindowLayout.window));
  // pixelSize() gives -1 for a font whose size was set in points, so this also shows that the size
  // was set in pixels.
  EXPECT_EQ(Window().font().pixelSize(), kWindowLayout.font_pixels);
  EXPECT_EQ(Window().font().families().value(0), FromUtf8(kWindowLayout.face));
  EXPECT_EQ(Window().font().styleHint(), QFont::SansSerif);
  EXPECT_FALSE(Window().isMaximized());
  EXPECT_FALSE(Window().isMinimized());
}

// The layout's places and sizes are pixels, and so is its text: a screen that
// says a point is more or fewer pixels than at 96 pixels per inch changes
// neither. A run whose screen was made to state another density names it in
// HOMOFON_TEST_LOGICAL_DPI; this test first checks that the screen does say so.
TEST_F(WindowTest, TextIsTheLayoutsPixelsHighWhateverTheScreenSaysAPointIs) {
  // Without the variable the screen must state 96. A value that is not a number reads as 0 and
  // fails the assertion below.
  const int stated = qEnvironmentVariableIsSet("HOMOFON_TEST_LOGICAL_DPI")
                         ? qEnvironmentVariableIntValue("HOMOFON_TEST_LOGICAL_DPI")
                         : 96;
  ASSERT_EQ(Window().logicalDpiY(), stated);
  // QFontInfo tells of the font really found for drawing, where QFont would only repeat the
  // request.
  EXPECT_EQ(QFontInfo(Window().font()).pixelSize(), kWindowLayout.font_pixels);
  for (const ControlCase& c : Controls()) {
    auto* control = Window().findChild<QWidget*>(QString::fromStdString(c.name));
    ASSERT_NE(control, nullptr) << c.name;
    EXPECT_EQ(QFontInfo(control->font()).pixelSize(), kWindowLayout.font_pixels) << c.name;
  }
}

TEST_F(WindowTest, AreasStartEmptyEditableWithBothScrollBarsAndNoWrap) {
  for (QPlainTextEdit* memo : {Window().Memo1, Window().Memo2, Window().Memo3}) {
    SCOPED_TRACE(memo->objectName().toStdString());
    EXPECT_TRUE(memo->document()->isEmpty());
    EXPECT_FALSE(memo->isReadOnly());
    EXPECT_EQ(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(memo->lineWrapMode(), QPlainTextEdit::NoWrap);
    // With this off, Tab would insert a tab character and not leave the area.
    EXPECT_TRUE(memo->tabChangesFocus());
    EXPECT_EQ(memo->maximumBlockCount(), 0);  // no limit
  }
}

TEST_F(WindowTest, Memo1HasTheFocusAtStart) {
  EXPECT_EQ(QApplication::focusWidget(), Window().Memo1);
}

TEST_F(WindowTest, TabWalksTheFocusRoundInTabOrderAndInsertsNothing) {
  // Memo1 has the focus at the start, so the walk begins with Memo2 and closes the ring at Memo1,
  // five steps in all.
  const std::vector<QWidget*> order = {Window().Memo2, Window().Memo3, Window().Button1,
                                       Window().Button2, Window().Memo1};
  for (QWidget* next : order) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), next) << next->objectName().toStdString();
  }
  // The forward walk ended on Memo1, so the first step back lands on Button2.
  const std::vector<QWidget*> backwards = {Window().Button2, Window().Button1, Window().Memo3};
  for (QWidget* previous : backwards) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), previous) << previous->objectName().toStdString();
  }
  for (QPlainTextEdit* memo : {Window().Memo1, Window().Memo2, Window().Memo3}) {
    EXPECT_TRUE(memo->document()->isEmpty());
  }
}

struct EnterCase {
  const char* name;
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
};

class EnterTest : public WindowTest, public ::testing::WithParamInterface<EnterCase> {};

// Qt's text editors by default turn Shift+Return into a line separator inside the same block,
// which would leave blockCount() at 1. Here all four keys must start a new block, so that "ab",
// the key and "cd" make two blocks and MemoLines reads two lines.
TEST_P(EnterTest, StartsANewLineThatTheCommandsRead) {
  QPlainTextEdit& memo = *Window().Memo1;
  QTest::keyClicks(&memo, QStringLiteral("ab"));
  QTest::keyClick(&memo, GetParam().key, GetParam().modifiers);
  QTest::keyClicks(&memo, QStringLiteral("cd"));
  EXPECT_EQ(memo.document()->blockCount(), 2);
  const MemoLines lines(memo);
  ASSERT_EQ(lines.Count(), 2u);
  EXPECT_EQ(lines.LineAt(0), U"ab");
  EXPECT_EQ(lines.LineAt(1), U"cd");
}

// The names given by the last argument become part of the test names, where GoogleTest takes
// letters, digits and underscores, so a name with a space or a plus sign would be refused.
INSTANTIATE_TEST_SUITE_P(
    Keys, EnterTest,
    ::testing::Values(EnterCase{"Return", Qt::Key_Return, Qt::NoModifier},
                      EnterCase{"KeypadEnter", Qt::Key_Enter, Qt::KeypadModifier},
                      EnterCase{"ShiftReturn", Qt::Key_Return, Qt::ShiftModifier},
                      EnterCase{"ShiftEnter", Qt::Key_Enter,
                                Qt::ShiftModifier | Qt::KeypadModifier}),
    [](const auto& info) { return info.param.name; });

struct PressCase {
  const char* name;
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
  int clicks;
};

class ButtonKeyTest : public WindowTest, public ::testing::WithParamInterface<PressCase> {};

// keyClick sends both the press and the release of the key. Space needs the pair, as Qt clicks the
// button when the key is let go.
TEST_P(ButtonKeyTest, FocusedButtonIsPressedBySpaceOrEnterOnly) {
  for (QPushButton* button : {Window().Button1, Window().Button2}) {
    SCOPED_TRACE(button->objectName().toStdString());
    button->setFocus();
    // A new spy for each button, made after the focus has moved, counts the clicks of that one
    // stroke.
    QSignalSpy clicked(button, &QPushButton::clicked);
    QTest::keyClick(button, GetParam().key, GetParam().modifiers);
    EXPECT_EQ(clicked.count(), GetParam().clicks);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ButtonKeyTest,
    ::testing::Values(PressCase{"Space", Qt::Key_Space, Qt::NoModifier, 1},
                      PressCase{"Return", Qt::Key_Return, Qt::NoModifier, 1},
                      PressCase{"KeypadEnter", Qt::Key_Enter, Qt::KeypadModifier, 1},
                      PressCase{"Letter", Qt::Key_K, Qt::NoModifier, 0},
                      PressCase{"AltReturn", Qt::Key_Return, Qt::AltModifier, 0}),
    [](const auto& info) { return info.param.name; });

TEST_F(WindowTest, EnterInAnAreaPressesNoButton) {
  QSignalSpy encode(Window().Button1, &QPushButton::clicked);
  QSignalSpy decode(Window().Button2, &QPushButton::clicked);
  QTest::keyClick(Window().Memo1, Qt::Key_Return);
  EXPECT_EQ(encode.count() + decode.count(), 0);
}

// Resizes the same window several times. In the loop the controls are compared by pos(), which is
// relative to the scrolled page and so must not change; where they appear in the window is looked
// at only at the end, through PlaceInClientArea.
TEST_F(WindowTest, ControlsKeepTheirPlacesAndASmallWindowScrolls) {
  auto* scroll = Window().findChild<QScrollArea*>();
  ASSERT_NE(scroll, nullptr);
  const struct {
    QSize size;
    bool scrolls;
  } sizes[] = {{{300, 200}, true},
               {{1200, 800}, false},
               // A pixel narrower than the controls need.
               {{kWindowLayout.ClientWidth() - 1, kWindowLayout.ClientHeight() + 5}, true},
               {Rect(kWindowLayout.window).size(), false}};
  for (const auto& s : sizes) {
    SCOPED_TRACE(::testing::PrintToString(s.size.width()) + "x" +
                 ::testing::PrintToString(s.size.height()));
    Window().resize(s.size);
    // Lets the pending resize and layout events run, so that the scroll bars have their new ranges
    // when read.
    QCoreApplication::processEvents();
    // A maximum above 0 means that part of the page lies outside the viewport on that axis. Either
    // axis is enough: one pixel less than ClientWidth() must bring a bar although the height has 5
    // to spare.
    EXPECT_EQ(
        scroll->horizontalScrollBar()->maximum() > 0 || scroll->verticalScrollBar()->maximum() > 0,
        s.scrolls);
    for (const ControlCase& c : Controls()) {
      auto* control = Window().findChild<QWidget*>(QString::fromStdString(c.name));
      EXPECT_EQ(control->pos(), c.place.topLeft()) << c.name;  // within the scrolled page
    }
  }
  // Scrolled to its end, the last corner of the layout comes into view.
  Window().resize(300, 200);
  QCoreApplication::processEvents();
  scroll->horizontalScrollBar()->setValue(scroll->horizontalScrollBar()->maximum());
  scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
  // Window coordinates here, since pos() stays the same however far the page is scrolled. Memo3
  // stands for the lower edge of the layout and Button1 for the right edge.
  const QRect memo3 = PlaceInClientArea(Window(), *Window().Memo3);
  EXPECT_LE(memo3.bottom(), scroll->viewport()->height());
  const QRect button = PlaceInClientArea(Window(), *Window().Button1);
  EXPECT_LE(button.right(), scroll->viewport()->width());
}

}  // namespace
}  // namespace homofon
