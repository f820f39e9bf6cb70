// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/error_box.h"

#include <QEvent>
#include <stdexcept>

#include <gtest/gtest.h>

#include "tests/ui/window_test_support.h"

namespace homofon {
namespace {

using testing::BoxCloser;
using testing::TestApplication;

struct TitleCase {
  const char* program_file;
  const char* title;
};

class ApplicationTitleTest : public ::testing::TestWithParam<TitleCase> {};

TEST_P(ApplicationTitleTest, NameWithoutFolderCutAtFirstDotRestLowered) {
  EXPECT_EQ(ApplicationTitle(QString::fromUtf8(GetParam().program_file)),
            QString::fromUtf8(GetParam().title));
}

// For /opt/x/HomoFon.tar.gz the folder goes first, the cut at the first dot leaves HomoFon, and
// lowering all but the first letter gives Homofon. In .hidden the first dot stands at the very
// start, so nothing is left. Letters outside ASCII are lowered too.
INSTANTIATE_TEST_SUITE_P(
    Names, ApplicationTitleTest,
    ::testing::Values(TitleCase{"/usr/lib/homofon/homofon", "homofon"},
                      TitleCase{"homofon", "homofon"},  // the first is never raised
                      TitleCase{"/opt/x/HOMOFON.EXE", "Homofon"},
                      TitleCase{"/opt/x/HomoFon.tar.gz", "Homofon"},
                      TitleCase{"/a.b/ProGram", "Program"},  // a dot in a folder counts not
                      TitleCase{"/opt/.hidden", ""}, TitleCase{"", ""},
                      TitleCase{"/opt/ŻÓŁW.bin", "Żółw"}, TitleCase{"/opt/ĄĘ", "Ąę"}));

struct TextCase {
  const char* message;
  const char* shown;
};

class ErrorBoxTextTest : public ::testing::TestWithParam<TextCase> {};

// The last character decides: one whose code is above that of the dot (0x2E) gets a dot after it,
// any other is left as it is. An empty message has no last character and stays empty.
TEST_P(ErrorBoxTextTest, DotAddedAfterCharactersAboveDot) {
  EXPECT_EQ(ErrorBoxText(QString::fromUtf8(GetParam().message)),
            QString::fromUtf8(GetParam().shown));
}

// The last case is one character beyond U+FFFF. A QString holds it as two units, the last being
// 0xDE00, which is above 0x2E, so a dot follows.
INSTANTIATE_TEST_SUITE_P(Messages, ErrorBoxTextTest,
                         ::testing::Values(TextCase{"", ""},
                                           TextCase{"Out of memory", "Out of memory."},
                                           TextCase{"Done.", "Done."},
                                           TextCase{"Stop!", "Stop!"},          // 0x21
                                           TextCase{"list,", "list,"},          // 0x2C
                                           TextCase{"dash-", "dash-"},          // 0x2D
                                           TextCase{"path/", "path/."},         // 0x2F, just above
                                           TextCase{"trailing ", "trailing "},  // 0x20
                                           TextCase{"42", "42."}, TextCase{"zażółć", "zażółć."},
                                           TextCase{"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80."}));

// An object whose handler fails directly inside the event delivery, with no
// signal in between.
class FailingReceiver : public QObject {
 public:
  // Only the pointer is kept, so the text must outlive the receiver; a string literal does.
  explicit FailingReceiver(const char* message) : message_(message) {}
  bool event(QEvent* event) override {
    // Only a User event fails. Other types take the normal path, so the same receiver can show
    // that delivery still works after a failure.
    if (event->type() == QEvent::User) throw std::runtime_error(message_);
    return QObject::event(event);
  }

 private:
  const char* message_;
};

TEST(ErrorBoxTest, ShowsMessageTitleOkAndErrorIcon) {
  // The application must exist before any widget, and the closer before the box opens, because its
  // record is read as soon as the call returns.
  TestApplication();
  BoxCloser closer;
  ShowErrorBox(QStringLiteral("No memory left"));
  // An assertion that ends the test, since front() on an empty list is undefined.
  ASSERT_EQ(closer.Seen().size(), 1u);
  const testing::SeenBox& box = closer.Seen().front();
  EXPECT_EQ(box.text, QStringLiteral("No memory left."));
  // The title comes from this test program's file name.
  EXPECT_EQ(box.title, QStringLiteral("error_box_test"));
  EXPECT_EQ(box.icon, QMessageBox::Critical);
  EXPECT_EQ(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
}

TEST(ErrorBoxTest, FailureInsideEventHandlingShowsOneBoxAndDeliveryGoesOn) {
  TestApplication();
  BoxCloser closer;
  FailingReceiver receiver("disk on fire");
  QEvent failing(QEvent::User);
  // The exception must not come out of sendEvent; the failed delivery reports the event as not
  // handled.
  EXPECT_FALSE(QCoreApplication::sendEvent(&receiver, &failing));
  ASSERT_EQ(closer.Seen().size(), 1u);
  EXPECT_EQ(closer.Seen().front().text, QStringLiteral("disk on fire."));

  // An event that does not throw must leave the count at one: the earlier failure is not shown
  // again.
  QEvent ordinary(QEvent::None);
  QCoreApplication::sendEvent(&receiver, &ordinary);
  EXPECT_EQ(closer.Seen().size(), 1u);
}

TEST(ErrorBoxTest, FailureHeldByGuardIsShownOnceAtTheEndOfTheEvent) {
  TestApplication();
  BoxCloser closer;
  QObject receiver;
  // Sender and handler share a thread, so the handler runs directly inside setObjectName. Guard
  // therefore has to keep the exception from passing through Qt's signal code, and the box comes
  // from the delivery around it.
  QObject::connect(&receiver, &QObject::objectNameChanged,
                   [] { Application::Guard([] { throw std::runtime_error("codes ran out"); }); });
  struct Renamer : QObject {
    bool event(QEvent* event) override {
      // The signal is emitted only when the name really changes; the receiver starts with an empty
      // name, so this first renaming does emit it.
      if (event->type() == QEvent::User) target->setObjectName(QStringLiteral("renamed"));
      return QObject::event(event);
    }
    QObject* target = nullptr;
  } renamer;
  // Must be set before the event is sent, since event() follows the pointer without a check.
  renamer.target = &receiver;
  QEvent rename(QEvent::User);
  QCoreApplication::sendEvent(&renamer, &rename);
  ASSERT_EQ(closer.Seen().size(), 1u);
  EXPECT_EQ(closer.Seen().front().text, QStringLiteral("codes ran out."));
}

}  // namespace
}  // namespace homofon
