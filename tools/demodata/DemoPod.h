#pragma once
#include <string>

namespace demodata {

// The demo pod "vul" below folder: its model PODS\vul\vul.dff (a hull with its cockpit, side
// pods and fins in pre-lit colours; nose along -y, top along +z), its shadow-casting outline
// vul_Shadow.dff, its collision file vul.COL (the
// hull's box) and its physical parameters vul.INI (hover rays straight down, handling for the
// demo track's gravity), which PODS\Pod_IA.col and PODS\Pod_IA.INI repeat for the computer
// pods. False when a file cannot be written.
bool WriteDemoPod(const std::string& folder);

}  // namespace demodata
