/*
 * Keeps a table of weak references to host models, keyed by DataAddress, and registers one
 * callback with the graph library the first time a publish finds it. The library passes an address
 * and receives that model's report table flattened row by row, plus its format text. The weak
 * references let a model go away without being removed; its address then answers 1.
 */
#include "ReportGraphSource.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <cstring>
#include <map>

#include "HostModel.h"
#include "lodrane/LodraneSource.h"

namespace quorbel {

namespace {

std::map<int32_t, std::weak_ptr<HostModel>>& models() {
    static std::map<int32_t, std::weak_ptr<HostModel>> map;
    return map;
}

int32_t source(int32_t address, double* values, char* format, int32_t formatSize) {
    auto it = models().find(address);
    std::shared_ptr<HostModel> model = it == models().end() ? nullptr : it->second.lock();
    if (!model)
        return 1;
    for (int row = 0; row < ReportTable::Rows; ++row)
        for (int column = 0; column < ReportTable::Columns; ++column)
            values[row * ReportTable::Columns + column] = model->report.at(row, column);
    // strncpy copies at most formatSize - 1 bytes and leaves no terminator when the text is
    // longer, so the next line ends the text. formatSize must be at least 1.
    std::strncpy(format, model->reportFormat.c_str(), size_t(formatSize) - 1);
    format[formatSize - 1] = '\0';
    return 0;
}

}  // namespace

void publishReportGraphData(const std::shared_ptr<HostModel>& model) {
    models()[model->config.dataAddress] = model;
    // This stays false until the entry point resolves, so a later publish tries loading the
    // library again.
    static bool registered = false;
    if (registered)
        return;
    QLibrary library(QDir(QCoreApplication::applicationDirPath()).filePath("libLodrane.so"));
    if (!library.load()) {
        library.setFileName("Lodrane");
        if (!library.load())
            return;
    }
    auto set =
        reinterpret_cast<LodraneSetDataSourceFunction>(library.resolve("LodraneSetDataSource"));
    if (set) {
        set(&source);
        registered = true;
    }
}

}  // namespace quorbel
