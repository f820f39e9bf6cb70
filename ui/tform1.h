#pragma once

#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>

#include "ui_tform1.h"

namespace homofon {

struct CipherState;
class LineList;

// One of the two commands as the window runs it: the state that lives from one
// command to the next, the directory of the key libraries, source, target.
using Command =
    std::function<void(CipherState&, const std::filesystem::path&, const LineList&, LineList&)>;

// The program's one window: three text areas, their captions and the buttons
// "Koduj" and "Dekoduj". It owns the cipher state of the run.
class TForm1 final : public QWidget, private Ui::TForm1 {
  Q_OBJECT

 public:
  // The key libraries are read from `library_directory`; the program passes
  // the directory of its own file. `encode` and `decode` default to the
  // cipher's commands; a test may wrap them.
  explicit TForm1(std::filesystem::path library_directory, Command encode = {},
                  Command decode = {});
  ~TForm1() override;

  using Ui::TForm1::Button1;
  using Ui::TForm1::Button2;
  using Ui::TForm1::Label1;
  using Ui::TForm1::Label2;
  using Ui::TForm1::Label3;
  using Ui::TForm1::Memo1;
  using Ui::TForm1::Memo2;
  using Ui::TForm1::Memo3;

  void Button1Click();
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
  // from one command to the next (see MemoLines).
  QString output_room_;
  bool outer_size_fitted_ = false;
};

// The program's window, set once at start-up.
extern TForm1* Form1;

}  // namespace homofon
