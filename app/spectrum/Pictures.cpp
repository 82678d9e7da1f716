/*
 * Writes a drawing to a file or printer, and asks for the file's name. The drawing comes as a
 * callback that paints in a fixed logical size, so the same code serves SVG, PDF, PNG and paper.
 * The functions for a captioned plot build on this: they hand over one routine that paints the
 * caption's band and then the plot below it. A failure to write or print is thrown as an Error,
 * while a cancelled dialog is no error.
 */
#include "Pictures.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPageLayout>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QSvgGenerator>
#include <algorithm>

#include "Errors.h"

namespace quorvel {

void SavePicture(const QString& path, QSize size, const QString& title, const Drawing& draw,
                 const std::function<QImage()>& image) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  // Only builds the error; each caller throws it.
  const auto failed = [&] { return Error("Cannot create file " + path.toStdString()); };
  if (suffix == QStringLiteral("svg")) {
    QSvgGenerator svg;
    svg.setFileName(path);
    svg.setSize(size);
    svg.setViewBox(QRect(QPoint(0, 0), size));
    svg.setTitle(title);
    QPainter painter;
    if (!painter.begin(&svg)) {
      throw failed();
    }
    draw(painter);
    painter.end();
    return;
  }
  if (suffix == QStringLiteral("pdf")) {
    QPdfWriter pdf(path);
    pdf.setTitle(title);
    pdf.setCreator(QStringLiteral("Quorvel"));
    // The page is as many points wide and high as the picture has units, and 72 dots per inch make
    // one unit one point, so `draw` fills the page without scaling.
    pdf.setPageLayout(
        QPageLayout(QPageSize(QSizeF(size), QPageSize::Point), QPageLayout::Portrait, QMarginsF()));
    pdf.setResolution(72);
    QPainter painter;
    if (!painter.begin(&pdf)) {
      throw failed();
    }
    draw(painter);
    if (!painter.end()) {
      throw failed();
    }
    return;
  }
  // Any other ending arrives here and gets PNG data whatever it says. `image` is called only on
  // this path.
  if (!image().save(path, "PNG")) {
    throw failed();
  }
}

void PrintPicture(QWidget* parent, QSize size, const QString& title, const Drawing& draw) {
  QPrinter printer;
  printer.setDocName(title);
  QPrintDialog dialog(&printer, parent);
  if (dialog.exec() != QDialog::Accepted) {
    return;
  }
  QPainter painter;
  if (!painter.begin(&printer)) {
    throw Error("Cannot print " + title.toStdString());
  }
  // The picture as on screen, scaled to the page.
  const QRectF page = printer.pageRect(QPrinter::DevicePixel);
  // The smaller ratio keeps the proportions and fits both sides: a 1200 x 800 picture on a 600 x
  // 800 page gives min(0.5, 1) = 0.5 and is printed 600 x 400.
  const double scale = std::min(page.width() / size.width(), page.height() / size.height());
  painter.scale(scale, scale);
  draw(painter);
  painter.end();
}

std::optional<QString> AskSaveName(QWidget* parent, const QString& title,
                                   const QStringList& filters, const QString& suggested) {
  QFileDialog dialog(parent, title);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilters(filters);
  // The name can still change below, so a question asked by the dialog could concern another file
  // than the one written.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  if (!suggested.isEmpty()) {
    dialog.selectFile(suggested);
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
    return std::nullopt;
  }
  QString path = dialog.selectedFiles().front();
  // Without this "peaks." would count as having no ending and become "peaks..csv".
  while (path.endsWith(QLatin1Char('.')) && !QFileInfo(path).fileName().isEmpty()) {
    path.chop(1);
  }
  if (QFileInfo(path).suffix().isEmpty()) {
    // From "Images (*.png *.svg)" the cuts leave "png *.svg)", then "png"; the last one drops the
    // bracket where a filter has a single pattern, as in "CSV (*.csv)".
    path += QStringLiteral(".") + dialog.selectedNameFilter()
                                      .section(QStringLiteral("*."), 1)
                                      .section(QLatin1Char(' '), 0, 0)
                                      .section(QLatin1Char(')'), 0, 0);
  }
  return path;
}

bool MayReplace(QWidget* parent, const QString& title, const QString& path) {
  const QFileInfo info(path);
  // exists() follows a link and is false where its target is gone, hence the second test.
  if (!info.exists() && !info.isSymLink()) {
    return true;
  }
  return QMessageBox::question(
             parent, title,
             QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(info.fileName()),
             QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

namespace {

QSize CaptionedSize(const TPeakPlot& plot) {
  return plot.size() + QSize(0, QFontMetrics(plot.font()).height() + 6);
}

void DrawCaptioned(QPainter& painter, const TPeakPlot& plot, const QString& caption) {
  const QSize size = plot.size();
  painter.setFont(plot.font());
  const QFontMetrics metrics(painter.font());
  // Taken from CaptionedSize, so the band always matches the room the picture was given for it.
  const int band = CaptionedSize(plot).height() - size.height();
  painter.fillRect(QRect(0, 0, size.width(), band), plot.palette().color(QPalette::Base));
  painter.setPen(plot.palette().color(QPalette::Text));
  painter.drawText(QRect(6, 0, size.width() - 12, band), Qt::AlignLeft | Qt::AlignVCenter,
                   metrics.elidedText(caption, Qt::ElideRight, size.width() - 12));
  painter.save();
  // Render draws from the origin, so the origin is moved below the band.
  painter.translate(0, band);
  plot.Render(painter, size, TPeakPlot::Drawn::kPicture);
  painter.restore();
}

}  // namespace

QImage CaptionedImage(const TPeakPlot& plot, const QString& caption) {
  const qreal ratio = plot.devicePixelRatioF();
  // The image has device pixels, but with the ratio set before the painter opens, drawing stays in
  // the widget's units: 800 x 420 at a ratio of 2 makes 1600 x 840 pixels.
  QImage image(CaptionedSize(plot) * ratio, QImage::Format_RGB32);
  image.setDevicePixelRatio(ratio);
  QPainter painter(&image);
  DrawCaptioned(painter, plot, caption);
  return image;
}

void SaveCaptioned(const QString& path, const TPeakPlot& plot, const QString& caption) {
  // The callbacks hold references to the arguments, which is enough because SavePicture runs them
  // before it returns.
  SavePicture(
      path, CaptionedSize(plot), caption,
      [&](QPainter& painter) { DrawCaptioned(painter, plot, caption); },
      [&] { return CaptionedImage(plot, caption); });
}

void PrintCaptioned(QWidget* parent, const TPeakPlot& plot, const QString& caption) {
  PrintPicture(parent, CaptionedSize(plot), caption,
               [&](QPainter& painter) { DrawCaptioned(painter, plot, caption); });
}

}  // namespace quorvel
