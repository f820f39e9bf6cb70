// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/tform1.h"

#include <QGuiApplication>
#include <QMoveEvent>
#include <QTextDocument>
#include <utility>

#include "core/cipher/commands.h"
#include "ui/application.h"
#include "ui/keyboard_rules.h"
#include "ui/memo_lines.h"
#include "ui_tform1.h"

namespace homofon {

namespace {

constexpr QPoint kDesignedPlace(184, 115);
// Frame and title bar included.
constexpr QSize kOuterSize(870, 500);
// The layout's character height: 8 points at the 96 pixels per inch it was
// made for. Its places and sizes are pixels, so the text is too, whatever the
// display says a point is.
constexpr int kFontPixels = 11;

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

  // The layout's face is seldom installed off Windows; the system's sans-serif
  // takes its place.
  QFont face = font();
  face.setStyleHint(QFont::SansSerif);
  face.setPixelSize(kFontPixels);
  setFont(face);
  // A caption is sized to its text; a wider face than the layout's widens it.
  for (QLabel* label : {Label1, Label2, Label3}) {
    label->resize(label->size().expandedTo(label->sizeHint()));
  }

  auto* keyboard_rules = new KeyboardRules(this);
  for (QWidget* control : std::initializer_list<QWidget*>{Memo1, Memo2, Memo3, Button1, Button2}) {
    control->installEventFilter(keyboard_rules);
  }
  connect(Button1, &QPushButton::clicked, this,
          [this] { Application::Guard([this] { Button1Click(); }); });
  connect(Button2, &QPushButton::clicked, this,
          [this] { Application::Guard([this] { Button2Click(); }); });

  move(kDesignedPlace);
  Memo1->setFocus();
}

TForm1::~TForm1() = default;

void TForm1::Button1Click() { RunCommand(encode_, *Memo1, *Memo2); }

void TForm1::Button2Click() { RunCommand(decode_, *Memo2, *Memo3); }

void TForm1::RunCommand(const Command& command, QPlainTextEdit& source, QPlainTextEdit& target) {
  const BusyCursor busy;
  const MemoLines source_lines(source);
  MemoLines target_lines(target, output_room_);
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
  resize(kOuterSize - frame);
  outer_size_fitted_ = true;
}

}  // namespace homofon
