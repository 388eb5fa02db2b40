#pragma once
#include <QAbstractScrollArea>
#include <memory>

class PrintJob;

// The pane of the print preview: shows the pages of a grid's printout, one or
// several at once, at the zoom of its view settings. The pages are painted from the
// print job (the same painting a printer gets), never copied into pictures.
class PreviewPane : public QAbstractScrollArea {
    Q_OBJECT
public:
    // PageViewType values.
    enum ViewType { WholePage = 0, Percentage = 2, PageWidth = 3, PageHeight = 4, MultiplePages = 5 };

    explicit PreviewPane(QWidget *parent = nullptr);
    ~PreviewPane() override;

    // Binds the pane to a printout; the page shown stays where it was, within the
    // new page count. nullptr shows nothing.
    void SetSourceJob(std::shared_ptr<const PrintJob> job);
    const std::shared_ptr<const PrintJob> &job() const { return m_job; }
    int pageCount() const;

    // The first page shown, from 1 (0 without pages). Setting it keeps it within the
    // pages and emits PageChanged when it changes.
    int GetCurrentPage() const { return m_current; }
    void SetCurrentPage(int page);
    // How many pages one step of "next" or "previous" moves: the pages shown at once.
    int GetPagesPerStep() const;

    // The view settings (see ViewType). Setting the view type ends a whole-page view
    // that the zoom button asked for.
    void setPageViewType(int type);
    int pageViewType() const { return m_viewType; }
    void setPageViewPercentage(int percent);
    int pageViewPercentage() const { return m_percentage; }
    void setPageMultiCntH(int pages);
    int pageMultiCntH() const { return m_multiH; }
    void setPageMultiCntV(int pages);
    int pageMultiCntV() const { return m_multiV; }

    // The zoom button's request (mode 3): switches between the view settings and a
    // view of the whole page.
    void SetZoomMode(int mode);
    bool showsWholePage() const { return m_wholePage; }
    // The view in effect: WholePage while the zoom button asks for it.
    int effectiveViewType() const { return m_wholePage ? int(WholePage) : m_viewType; }
    // Screen pixels per twip of the paper in the view in effect.
    double scale() const;

signals:
    void PageChanged(int page);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    int columnsShown() const;
    int rowsShown() const;
    QSize contentSize() const;
    void relayout();

    std::shared_ptr<const PrintJob> m_job;
    int m_current = 0;
    int m_viewType = Percentage;
    int m_percentage = 100;
    int m_multiH = 2;
    int m_multiV = 1;
    bool m_wholePage = false;
};
