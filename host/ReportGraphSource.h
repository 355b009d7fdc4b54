#pragma once

#include <memory>

namespace quorbel {

class HostModel;

// Offers the model's report data to the graph library under the model's DataAddress (when the
// library is present); the newest model of an address wins.
void publishReportGraphData(const std::shared_ptr<HostModel>& model);

}  // namespace quorbel
