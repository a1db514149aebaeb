#pragma once
#include <string>

namespace demodata {

// The demo track's path network: one node on each point of the road's centre line, a little
// above the road, each leading to the next once round the oval. Positions are world positions.
std::string DemoPathFile();

}  // namespace demodata
