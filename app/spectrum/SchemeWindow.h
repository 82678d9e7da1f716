#pragma once

#include <QListWidget>
#include <QPushButton>
#include <QWidget>
#include <optional>
#include <vector>

#include "spectrum/Scheme.h"

namespace quorvel {

// The fragmentation scheme drawn with QPainter: the ions in boxes, M+ at the top and
// the others downwards in order of m/z, each step an arrow on the right from its
// precursor to its product, labelled with its loss and m* ("* −OCH3 (31)", "m* calcd.
// 81.07, obsd. 81.07"): the chosen step of each group solid with its asterisk, the steps
// of an open group dashed. Arrows whose spans overlap go to columns further right, so
// that no two labels meet. A click on a step chooses it.
class TSchemeView : public QWidget {
  Q_OBJECT

 public:
  explicit TSchemeView(QWidget* parent = nullptr);

  void SetScheme(const spectrum::Scheme* scheme);
  // The step chosen (an index into the scheme's steps), or nothing.
  void SetChosen(std::optional<std::size_t> step);
  std::optional<std::size_t> Chosen() const { return chosen_; }
  // Where step `index` is drawn: its label's box (for tests and the pointer).
  QRectF LabelBox(std::size_t index) const;
  QSize sizeHint() const override;
  void Render(QPainter& painter) const;

 Q_SIGNALS:
  void StepClicked(std::size_t step);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  struct Drawn {
    std::size_t step;
    double top;     // the precursor's box's middle
    double bottom;  // the product's
    double x;       // the arrow's vertical line
    QRectF label;
  };
  void Lay();

  const spectrum::Scheme* scheme_ = nullptr;
  std::vector<const spectrum::SchemeIon*> ions_;  // drawn, by m/z descending
  std::vector<QRectF> boxes_;
  std::vector<Drawn> drawn_;
  std::optional<std::size_t> chosen_;
  QSize size_{320, 200};
};

// A window of its own with the scheme of the spectrum shown: the drawing and the list of
// its steps ("136 → 105, loss 31 OCH3, m* 81.07, confirmed"), which is what a screen
// reader reads. Choosing a step in either chooses it in both.
//   Keys: Ctrl+C copies the drawing with the steps as tab-separated text, Ctrl+S saves
//   it (PNG, SVG, PDF or DOT by the name's ending), Ctrl+P prints it, Ctrl+W closes.
class TSchemeWindow : public QWidget {
  Q_OBJECT

 public:
  TSchemeWindow(spectrum::Scheme scheme, const QString& title, QWidget* parent);

  TSchemeView* View;
  QListWidget* Steps;
  QPushButton* SaveBtn;

  const spectrum::Scheme& Scheme() const { return scheme_; }
  // Chooses the step of the group whose observed m* is `mstar` (its chosen step, else its
  // best), as a click on its broad peak in the plot does.
  void ChooseGroupAt(double mstar);
  void ChooseStep(std::size_t step);
  // The drawn steps as tab-separated lines under a header.
  QString StepsText() const;
  QImage Image() const;
  // Saves the drawing as PNG, SVG or PDF, or the scheme as DOT, by the name's ending;
  // throws Error for another ending or where it cannot.
  void Save(const QString& path) const;

 Q_SIGNALS:
  // A step was chosen: its two ions' masses and the m* of its group.
  void StepChosen(double m1, double m2, double observed);

 private:
  void Copy() const;
  void SaveBtnClick();
  void Print();

  spectrum::Scheme scheme_;
  std::vector<std::size_t> listed_;  // the step of each row of Steps
};

}  // namespace quorvel
