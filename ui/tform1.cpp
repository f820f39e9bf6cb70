// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/tform1.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMoveEvent>
#include <QPushButton>
#include <QTextDocument>
#include <utility>

#include "core/cipher/commands.h"
#include "ui/application.h"
#include "ui/keyboard_rules.h"
#include "ui/memo_lines.h"
#include "ui_tform1.h"
#include "window_rules/window_layout.h"

namespace homofon {

namespace {

constexpr QRect kDesignedWindow(kWindowLayout.window.left, kWindowLayout.window.top,
                                kWindowLayout.window.width, kWindowLayout.window.height);

QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The override cursor is a stack; popping it on every way out, failures
// included, leaves no busy cursor behind a failed command.
class BusyCursor {
 public:
  BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
  ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace

TForm1::TForm1(std::filesystem::path library_directory, Command encode, Command decode)
    : library_directory_(std::move(library_directory)),
      encode_(encode ? std::move(encode) : Command(EncodeCommand)),
      decode_(decode ? std::move(decode) : Command(DecodeCommand)),
      state_(std::make_unique<CipherState>()) {
  // The form's generated class stays inside this file; the window keeps only
  // its controls, which are its Qt children.
  Ui::TForm1 form;
  form.setupUi(this);
  Memo1 = form.Memo1;
  Memo2 = form.Memo2;
  Memo3 = form.Memo3;
  Label1 = form.Label1;
  Label2 = form.Label2;
  Label3 = form.Label3;
  Button1 = form.Button1;
  Button2 = form.Button2;

  setWindowTitle(FromUtf8(kWindowLayout.caption));
  // The layout's face is seldom installed off Windows; the system's sans-serif
  // takes its place. The places and sizes are pixels, so the text is too,
  // whatever the display says a point is.
  QFont face = font();
  face.setFamilies({FromUtf8(kWindowLayout.face)});
  face.setStyleHint(QFont::SansSerif);
  face.setPixelSize(kWindowLayout.font_pixels);
  setFont(face);
  for (const ControlLayout& design : kWindowLayout.controls) {
    auto* control = form.Client->findChild<QWidget*>(FromUtf8(design.name));
    control->setGeometry(design.place.left, design.place.top, design.place.width,
                         design.place.height);
    if (auto* label = qobject_cast<QLabel*>(control)) {
      label->setText(FromUtf8(design.caption));
      // A caption is sized to its text; a wider face than the layout's widens it.
      label->resize(label->size().expandedTo(label->sizeHint()));
    } else if (auto* button = qobject_cast<QPushButton*>(control)) {
      button->setText(FromUtf8(design.caption));
    }
  }
  // A smaller window scrolls the page of controls rather than squeezing it.
  form.Client->setMinimumSize(kWindowLayout.ClientWidth(), kWindowLayout.ClientHeight());

  auto* keyboard_rules = new KeyboardRules(this);
  for (QWidget* control : std::initializer_list<QWidget*>{Memo1, Memo2, Memo3, Button1, Button2}) {
    control->installEventFilter(keyboard_rules);
  }
  connect(Button1, &QPushButton::clicked, this,
          [this] { Application::Guard([this] { Button1Click(); }); });
  connect(Button2, &QPushButton::clicked, this,
          [this] { Application::Guard([this] { Button2Click(); }); });

  resize(kDesignedWindow.size());
  move(kDesignedWindow.topLeft());
  Memo1->setFocus();
}

TForm1::~TForm1() = default;

void TForm1::Button1Click() { RunCommand(encode_, *Memo1, *Memo2); }

void TForm1::Button2Click() { RunCommand(decode_, *Memo2, *Memo3); }

void TForm1::RunCommand(const Command& command, QPlainTextEdit& source, QPlainTextEdit& target) {
  const BusyCursor busy;
  const MemoLines source_lines(source);
  MemoLines target_lines(target, &target == Memo2 ? memo2_room_ : memo3_room_);
  // A character becomes a code of three, so an encode writes about three times
  // what it reads; a decode, a third.
  target_lines.Reserve(3 * source.document()->characterCount());
  try {
    command(*state_, library_directory_, source_lines, target_lines);
  } catch (...) {
    target_lines.Show();
    throw;
  }
  target_lines.Show();
}

void TForm1::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  if (!outer_size_fitted_) FitOuterSize();
}

// The frame is known only once the window manager has framed the window; until
// then the client area stands for the whole window.
void TForm1::FitOuterSize() {
  const QSize frame = frameGeometry().size() - geometry().size();
  if (frame.isNull()) return;
  resize(kDesignedWindow.size() - frame);
  outer_size_fitted_ = true;
}

}  // namespace homofon
