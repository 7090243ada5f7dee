#pragma once
// When the fast path's float sums give the defined bytes. The vector passes sum in plain float
// arithmetic, the product and the sum each rounded to a float, which is cheap but is not the
// defined sum (rounded once per contributor, from extended precision): the two drift apart by up
// to about a float step per contributor. Step V only asks which whole number a sum is nearest to,
// so a float sum that lies clearly closer to a whole number than to a half-way point gives the
// defined byte; only the rest are summed again as defined.

#include <vector>

#include "resample/Contributor.h"
#include "resample/Contributors.h"

namespace velto {

// A distance d for one list such that any float sum of the list whose value clamped to 0..255
// lies less than d from the nearest whole number gives the same byte as the defined sum. d is
// below 1/2, so a sum half-way is never trusted; 0 when no float sum can be.
float TrustedDistance(const Contributor* first, const Contributor* last);

// TrustedDistance of every list, in list order.
std::vector<float> TrustedDistances(const ContributorLists& lists);

}  // namespace velto
