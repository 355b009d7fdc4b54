/*
 * Models a part for the example host: a list of named features, each with an 18 by 6 report table,
 * and a small instruction interpreter over it. execute splits an instruction into a mnemonic and
 * comma-separated arguments and returns a status, which it also keeps for S0. BM copies named
 * features into a buffer, BS fits a sphere to the buffered positions as a pending feature, SF
 * names that feature and stores it at the front, and DT and DV work on a report row of the shown
 * feature. While a fit is pending, shown() and every report reader see it.
 */
#include "Part.h"

#include <Quorbel.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>

namespace {

// std::getline drops a trailing empty field but keeps inner and leading ones: "a,,b" gives a,
// empty, b, while "a," gives only a.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator)) parts.push_back(part);
    return parts;
}

// Gaussian elimination with partial pivoting; none when the system is singular.
std::optional<std::array<double, 4>> solve(std::array<std::array<double, 5>, 4> m) {
    for (size_t c = 0; c < 4; ++c) {
        size_t pivot = c;
        for (size_t r = c + 1; r < 4; ++r)
            if (std::abs(m[r][c]) > std::abs(m[pivot][c]))
                pivot = r;
        // The threshold is absolute: a column whose largest remaining entry is below 1e-12 counts
        // as singular.
        if (std::abs(m[pivot][c]) < 1e-12)
            return std::nullopt;
        std::swap(m[c], m[pivot]);
        for (size_t r = c + 1; r < 4; ++r) {
            const double f = m[r][c] / m[c][c];
            for (size_t k = c; k < 5; ++k) m[r][k] -= f * m[c][k];
        }
    }
    std::array<double, 4> x{};
    // Back substitution runs from row 3 up; the unsigned counter stops after row 0.
    for (size_t r = 4; r-- > 0;) {
        double sum = m[r][4];
        for (size_t k = r + 1; k < 4; ++k) sum -= m[r][k] * x[k];
        x[r] = sum / m[r][r];
    }
    return x;
}

}  // namespace

Feature::Feature(std::string name, int16_t type, std::array<double, 3> position, double diameter)
    : name(std::move(name)), type(type), position(position), diameter(diameter) {
    // Actual values in column 0: polar radius and angle, X, Y, Z, and a sphere's diameter and
    // radius; the other columns start at 0.
    const auto [x, y, z] = position;
    // For PNT4 at (30, 40, 10), row 0 is 50 and row 1 is about 53.13 degrees.
    const std::array<double, 5> actual{std::hypot(x, y), std::atan2(y, x) * 180 / std::numbers::pi,
                                       x, y, z};
    for (size_t r = 0; r < actual.size(); ++r) report[r][0] = actual[r];
    // Rows 5 and 6 are filled only for a sphere; a point keeps 0 there.
    if (type == SphereType) {
        report[5][0] = diameter;
        report[6][0] = diameter / 2;
    }
}

Part::Part() {
    // PNT1 to PNT4 lie on the sphere with centre (30, 40, 0) and diameter 20, so buffering all
    // four and running BS gives that fit. PNT4 comes first and is the shown feature until a fit is
    // pending.
    features_ = {{"PNT4", PointType, {30, 40, 10}},
                 {"PNT3", PointType, {20, 40, 0}},
                 {"PNT2", PointType, {30, 50, 0}},
                 {"PNT1", PointType, {40, 40, 0}}};
}

int16_t Part::execute(const std::string& instruction) {
    const size_t blank = instruction.find(' ');
    const std::string mnemonic = instruction.substr(0, blank);
    // With no space, the whole instruction is a bare mnemonic with no arguments.
    const Arguments args =
        blank == std::string::npos ? Arguments{} : split(instruction.substr(blank + 1), ',');
    if (mnemonic == "CB")
        buffer_.clear(), status_ = 0;
    else if (mnemonic == "BM")
        status_ = buffer(args);
    else if (mnemonic == "BS")
        status_ = fitSphere();
    else if (mnemonic == "SF")
        status_ = store(args);
    else if (mnemonic == "DT")
        status_ = deviation(args);
    else if (mnemonic == "DV")
        status_ = setValue(args);
    else if (mnemonic == "CM" || mnemonic == "FM" || mnemonic == "ID" || mnemonic == "RP")
        status_ = 0;  // settings and report lines this host need not keep
    else
        status_ = 7;
    return status_;
}

std::vector<const Feature*> Part::featuresOf(const std::vector<int16_t>& types) const {
    std::vector<const Feature*> found;
    for (const Feature& f : features_)
        if (std::find(types.begin(), types.end(), f.type) != types.end())
            found.push_back(&f);
    return found;
}

Feature* Part::shown() {
    // A pending fit hides the stored features until SF stores it.
    if (pending_)
        return &*pending_;
    return features_.empty() ? nullptr : &features_.front();
}

int16_t Part::buffer(const Arguments& args) {
    // BM takes exactly two arguments, with the feature name second; another count or an unknown
    // name gives status 1.
    const Feature* feature = args.size() == 2 ? find(args[1]) : nullptr;
    if (!feature)
        return 1;
    buffer_.push_back(*feature);
    return 0;
}

int16_t Part::fitSphere() {
    // Fewer than four buffered points give status 3 and a degenerate fit gives 8. The buffer is
    // kept either way; only CB clears it.
    if (buffer_.size() < 4)
        return 3;
    std::vector<std::array<double, 3>> points;
    for (const Feature& f : buffer_) points.push_back(f.position);
    const auto fit = FitSphere(points);
    if (!fit)
        return 8;
    pending_.emplace("", SphereType, fit->first, fit->second);
    return 0;
}

int16_t Part::store(const Arguments& args) {
    const std::string name = args.empty() ? std::string() : args[0];
    if (!pending_)
        return 4;
    // An empty or already used name gives status 5 and keeps the fit pending, so SF can be
    // repeated with another name.
    if (name.empty() || find(name))
        return 5;
    pending_->name = name;
    features_.insert(features_.begin(), *pending_);
    pending_.reset();
    // S6A index 0 reads this count.
    ++sequence_;
    return 0;
}

// Deviation (actual - nominal) and how far it lies outside [-minus, +plus].
int16_t Part::deviation(const Arguments& args) {
    std::array<double, 6>* r = args.empty() ? nullptr : row(args[0]);
    if (!r)
        return 2;
    auto& [actual, nominal, plus, minus, dev, excess] = *r;
    dev = actual - nominal;
    // The minus limit counts by its magnitude. Example: actual 10.05, nominal 10, plus 0.02 and
    // minus 0.03 give deviation 0.05 and excess max(0, 0.03, -0.08) = 0.03. When both limits are 0
    // there is no tolerance and the excess is 0.
    excess = (plus != 0 || minus != 0) ? std::max({0.0, dev - plus, -std::abs(minus) - dev}) : 0;
    return 0;
}

int16_t Part::setValue(const Arguments& args) {
    // DV takes row, column and value; a bad argument count, an out-of-range row or column, or an
    // unparsable number gives status 2.
    std::array<double, 6>* r = args.size() == 3 ? row(args[0]) : nullptr;
    if (!r)
        return 2;
    try {
        // Host numbers: "." as the decimal point, whatever the locale.
        const int16_t column = quorbel::Variant(args[1]).toInt16();
        if (column < 0 || column > 5)
            return 2;
        (*r)[size_t(column)] = quorbel::Variant(args[2]).toDouble();
    } catch (const quorbel::AutomationError&) {
        return 2;
    }
    return 0;
}

std::array<double, 6>* Part::row(const std::string& index) {
    Feature* feature = shown();
    try {
        const int16_t r = quorbel::Variant(index).toInt16();
        // Needs a shown feature and a row from 0 to 17; a non-numeric index also gives null.
        return feature && r >= 0 && r < 18 ? &feature->report[size_t(r)] : nullptr;
    } catch (const quorbel::AutomationError&) {
        return nullptr;
    }
}

Feature* Part::find(const std::string& name) {
    // The match is exact and case-sensitive, and the first feature with the name wins.
    for (Feature& f : features_)
        if (f.name == name)
            return &f;
    return nullptr;
}

// x2+y2+z2 + Dx + Ey + Fz + G = 0 by least squares, the points taken about their mean, which
// keeps the normal equations well conditioned.
std::optional<std::pair<std::array<double, 3>, double>> FitSphere(
    const std::vector<std::array<double, 3>>& points) {
    std::array<double, 3> mean{};
    for (const auto& p : points)
        for (size_t i = 0; i < 3; ++i) mean[i] += p[i] / double(points.size());
    std::array<std::array<double, 5>, 4> normal{};
    for (const auto& p : points) {
        const std::array<double, 4> row{p[0] - mean[0], p[1] - mean[1], p[2] - mean[2], 1.0};
        const double rhs = -(row[0] * row[0] + row[1] * row[1] + row[2] * row[2]);
        for (size_t i = 0; i < 4; ++i) {
            for (size_t j = 0; j < 4; ++j) normal[i][j] += row[i] * row[j];
            normal[i][4] += row[i] * rhs;
        }
    }
    const auto d = solve(normal);
    if (!d)
        return std::nullopt;
    std::array<double, 3> centre{};
    // Expanding (x-a)² + (y-b)² + (z-c)² = r² gives D = -2a, so the centre is -D/2 and r² =
    // |centre|² - G, both in the centred frame before the mean is added back.
    double squared = -(*d)[3];
    for (size_t i = 0; i < 3; ++i) {
        centre[i] = -(*d)[i] / 2;
        squared += centre[i] * centre[i];
        centre[i] += mean[i];
    }
    // A non-positive r² means the points fit no real sphere.
    if (squared <= 0)
        return std::nullopt;
    return std::pair{centre, 2 * std::sqrt(squared)};
}
