// How the installation run shows its progress and asks its questions, without knowing the
// window: the setup window implements TRunProgress with its progress rows and message boxes, a
// test with a recording of its own. TRunFeedback keeps the run's rules over it: at most six rows,
// the error prompt's texts and what its answer means.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "package/UITexts.h"

namespace vantro {

class TRunProgress {
 public:
  virtual ~TRunProgress() = default;
  // A new row below the last: a caption and a gauge of the given maximum, at position 0.
  virtual void AddRow(const std::string& caption, int64_t maximum) = 0;
  // Row n, counted from 0 in the order added.
  virtual void SetRowCaption(int row, const std::string& caption) = 0;
  virtual void SetRowPosition(int row, int64_t position) = 0;
  // Removes every row.
  virtual void DestroyRows() = 0;
  // A message box with the window's caption as its title and the error icon: Yes and No (true
  // for Yes), or OK alone.
  virtual bool AskYesNo(const std::string& text) = 0;
  virtual void ShowError(const std::string& text) = 0;
};

class TRunFeedback {
 public:
  static constexpr int MaxRows = 6;  // one per phase

  TRunFeedback(TRunProgress& progress, const TUITexts& texts, std::string productTitle)
      : Progress(progress), Texts(texts), ProductTitle(std::move(productTitle)) {}

  // Adds a row and gives its number; a seventh raises std::logic_error.
  int AddProgressRow(const std::string& caption, int64_t maximum);
  void SetCaption(int row, const std::string& caption) { Progress.SetRowCaption(row, caption); }
  void SetPosition(int row, int64_t position) { Progress.SetRowPosition(row, position); }
  int RowCount() const { return Rows; }
  void DestroyRows();

  // A row's caption: a line without placeholders, used as it is (a "%" in it is no
  // placeholder: "Registry 100% done" is shown so). The start-up check lets such lines hold any
  // text, so formatting them could fail part-way through the run.
  std::string Text(TUITextLine<> line) const;
  // A line formatted with one text (a path, say), which stands in it unchanged.
  std::string Text(TUITextLine<TText> line, std::string_view argument) const;

  // Puts a failure to the user: UI text 66, "\r\r", the message unchanged, "\r\r", UI text 67,
  // the "%s" of both texts being the product title. Yes returns; No raises EAbortInstallation.
  // Either way ErrorsOccurred is set.
  void ErrorPrompt(const std::string& message);
  bool ErrorsOccurred() const { return Errors; }

  // The run's outer error box: UI text 66 (the product title for its "%s"), "\r\r" and the
  // message, with OK alone.
  void ShowRunError(const std::string& message);

 private:
  TRunProgress& Progress;
  const TUITexts& Texts;
  std::string ProductTitle;
  int Rows = 0;
  bool Errors = false;
};

}  // namespace vantro
