// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace homofon {

class CipherState;
class LineList;

// One of the two commands as the window runs it: the state that lives from one
// command to the next, the directory of the key libraries, source, target.
using Command =
    std::function<void(CipherState&, const std::filesystem::path&, const LineList&, LineList&)>;

// The program's one window, captioned "Form1": three text areas, their
// captions and the buttons "Koduj" and "Dekoduj". It owns the cipher state of
// the run. The controls and handlers keep the layout's names; what each is
// (each label is the caption over the area in its row):
//
//   Memo1         the text to encode, typed or pasted    Label1  "Tekst do wpisania"
//   Memo2         the encoded text (Koduj writes it,     Label2  "Tekst Zakodowany"
//                 Dekoduj reads it)
//   Memo3         the decoded text                       Label3  "Tekst Odkodowany"
//   Button1       "Koduj"    Button1Click: reads the key afresh, encodes Memo1 into Memo2
//   Button2       "Dekoduj"  Button2Click: decodes Memo2 into Memo3
class TForm1 final : public QWidget {
  Q_OBJECT

 public:
  // The key libraries are read from `library_directory`; the program passes
  // the directory of its own file. `encode` and `decode` default to the
  // cipher's commands; a test may wrap them.
  explicit TForm1(std::filesystem::path library_directory, Command encode = {},
                  Command decode = {});
  ~TForm1() override;

  // The controls, built from the form and owned by the window as Qt children;
  // set once by the constructor. They keep the layout's names.
  QPlainTextEdit* Memo1 = nullptr;
  QPlainTextEdit* Memo2 = nullptr;
  QPlainTextEdit* Memo3 = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  QPushButton* Button1 = nullptr;
  QPushButton* Button2 = nullptr;

  // "Koduj": reads the key afresh from the library directory, then encodes
  // Memo1 into Memo2.
  void Button1Click();
  // "Dekoduj": decodes Memo2 into Memo3 with the key as the last "Koduj" read
  // it (read now when no "Koduj" has yet).
  void Button2Click();

 protected:
  void moveEvent(QMoveEvent* event) override;

 private:
  void RunCommand(const Command& command, QPlainTextEdit& source, QPlainTextEdit& target);
  void FitOuterSize();

  std::filesystem::path library_directory_;
  Command encode_;
  Command decode_;
  std::unique_ptr<CipherState> state_;
  // Where the commands write their output before it goes into an area, kept
  // from one command to the next (see MemoLines), one for each area written:
  // what a room holds is also what "Dekoduj" reads of the codes.
  QString memo2_room_;
  QString memo3_room_;
  bool outer_size_fitted_ = false;
};

}  // namespace homofon
