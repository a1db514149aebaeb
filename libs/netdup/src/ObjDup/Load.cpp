/*
 * Keeps a load figure and a rating for each category, and holds the rules that judge a load
 * against a desired value. Reset and AddLoad touch just the duplication masters category, while
 * DivideBy scales them all, so an average is built by Reset, several AddLoad calls and one
 * DivideBy. The class takes no lock of its own.
 */
#include "ObjDup/Load.h"

#include "Utility/SystemCheck.h"
#include "Utility/Trace.h"
#include "Utility/TraceLevels.h"

namespace {

bool IsCategory(std::uint32_t ulCat) { return SYSTEMCHECK(ulCat < Load::LOADARRAY_SIZE, "ulCat<LOADARRAY_SIZE"); }

}  // namespace

// A category out of range fails the check and reads as 0; the setters likewise leave the arrays
// untouched.
double Load::Get(std::uint32_t ulCat) const { return IsCategory(ulCat) ? m_adLoads[ulCat] : 0; }

void Load::Set(std::uint32_t ulCat, double dValue) {
  if (IsCategory(ulCat)) m_adLoads[ulCat] = dValue;
}

void Load::Add(std::uint32_t ulCat, double dAmount) {
  if (IsCategory(ulCat)) m_adLoads[ulCat] += dAmount;
}

void Load::AddLoad(const Load& oOther) { m_adLoads[LOADCAT_DUPLICATIONMASTERS] += oOther.m_adLoads[LOADCAT_DUPLICATIONMASTERS]; }

// The divisor must not be zero, as nothing here tests it.
void Load::DivideBy(double dDivisor) {
  for (double& dLoad : m_adLoads) dLoad /= dDivisor;
}

void Load::Reset() { m_adLoads[LOADCAT_DUPLICATIONMASTERS] = 0; }

Load::State Load::GetState(std::uint32_t ulCat) const { return IsCategory(ulCat) ? m_aeStates[ulCat] : NOT_RATED; }

// Traces on a change of state only, so a rating that repeats from round to round stays quiet.
void Load::SetState(std::uint32_t ulCat, State eState, double dDesired) {
  if (!IsCategory(ulCat) || eState == m_aeStates[ulCat]) return;
  static const char* const s_aszTexts[] = {"", "Load is low for category %d.  I shut my mouth! (%d/%d)",
                                           "Load is fair for category %d. (%d/%d)",
                                           "Load is high for category %d.  I do too much work! (%d/%d)"};
  // Must precede the trace, as the state indexes the text table.
  if (!SYSTEMCHECK(eState >= LOW && eState <= HIGH, "false")) return;
  ::Trace::GetInstance()->Output(TRACE_LOAD, s_aszTexts[eState], int(ulCat), int(m_adLoads[ulCat]), int(dDesired));
  m_aeStates[ulCat] = eState;
}

// Inside Load this method's name hides the logger class, hence the leading :: on the call.
void Load::Trace(const char* szName, std::uint32_t ulLevel) const {
  for (std::uint32_t ulCat = 0; ulCat < LOADARRAY_SIZE; ++ulCat)
    ::Trace::GetInstance()->Output(ulLevel, "Load <%s>, cat %u is %f", szName, ulCat, m_adLoads[ulCat]);
}

// FAIR is a band of ten percent either way: for a desired 100, 89 is LOW, 95 is FAIR and 111 is
// HIGH. Two zeros rate as FAIR.
Load::State Load::Rate(double dActual, double dDesired) {
  if (dActual < 0.9 * dDesired) return LOW;
  if (dActual <= 1.1 * dDesired) return FAIR;
  return HIGH;
}

// Compares the local masters with 90 percent of an even share of the objects known here. With 95
// masters, 105 duplicas and 2 stations the share is 100, and 90 < 95 counts as overloaded. The
// division drops fractions, and with no stations the share is 0, so a single master is enough.
bool Load::IsOverloaded(std::uint32_t ulMasters, std::uint32_t ulDuplicas, std::uint32_t ulStations) {
  const std::uint32_t ulAverage = ulStations == 0 ? 0 : (ulMasters + ulDuplicas) / ulStations;
  return 0.9 * ulAverage < ulMasters;
}
