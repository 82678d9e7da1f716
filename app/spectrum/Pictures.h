#pragma once

#include <QImage>
#include <QPainter>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

#include "PeakPlot.h"

namespace quorvel {

// How the spectrum window's pictures (the plot, the scheme) are drawn: into `painter`,
// over `size`.
using Drawing = std::function<void(QPainter& painter)>;

// Writes a picture of `size` as an SVG drawing or a PDF page (titled `title`), by the
// name's ending, or as the PNG image `image` gives; throws Error where it cannot. The
// caller has refused other endings.
void SavePicture(const QString& path, QSize size, const QString& title, const Drawing& draw,
                 const std::function<QImage()>& image);

// Prints a picture of `size` scaled to the page, after the print dialog; throws Error
// where the printer cannot be drawn on.
void PrintPicture(QWidget* parent, QSize size, const QString& title, const Drawing& draw);

// The Save dialog titled `title` with `filters` ("CSV (*.csv)"), offering `suggested`:
// the name chosen, dots at its end dropped and, where it has no ending, the chosen
// filter's first one added; nothing where the dialog was cancelled. The dialog asks
// nothing about replacing: the caller asks (MayReplace) about the name it writes.
std::optional<QString> AskSaveName(QWidget* parent, const QString& title,
                                   const QStringList& filters, const QString& suggested);

// Asks before a file is replaced: true where the user agrees, or where there is none
// under `path` (a link counts, whether or not it leads to a file).
bool MayReplace(QWidget* parent, const QString& title, const QString& path);

// Pictures of a plot as the screen shows it, under a band with `caption`, without the
// keyboard's current peak or a highlighted pair: an image at the screen's pixel ratio,
// a file (PNG, SVG or PDF by the name's ending, which the caller has checked) and a
// printed page.
QImage CaptionedImage(const TPeakPlot& plot, const QString& caption);
void SaveCaptioned(const QString& path, const TPeakPlot& plot, const QString& caption);
void PrintCaptioned(QWidget* parent, const TPeakPlot& plot, const QString& caption);

}  // namespace quorvel
