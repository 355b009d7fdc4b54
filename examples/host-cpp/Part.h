#pragma once

// The part this host inspects: its features, newest first, and the instructions it executes
// on them. It can fit a sphere through the points in its buffer ("BS INTERNAL").
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Feature type codes: point, sphere.
constexpr int16_t PointType = 1;
constexpr int16_t SphereType = 7;

struct Feature {
    Feature(std::string name, int16_t type, std::array<double, 3> position, double diameter = 0);

    std::string name;
    int16_t type;
    std::array<double, 3> position;
    double diameter;
    // The report data table: 18 rows of actual, nominal, plus and minus tolerance, deviation
    // and excess.
    std::array<std::array<double, 6>, 18> report{};
};

// Statuses S0: 0 done; 1 unknown feature; 2 bad argument; 3 too few inputs; 4 nothing to
// store; 5 name in use; 7 not an instruction this host knows; 8 impossible construction.
class Part {
  public:
    Part();

    // Executes one instruction and returns its status, which status() keeps.
    int16_t execute(const std::string& instruction);

    int16_t status() const { return status_; }
    int16_t sequence() const { return sequence_; }
    // The features of the given types, newest first.
    std::vector<const Feature*> featuresOf(const std::vector<int16_t>& types) const;
    // The feature whose report table the common data shows: the one computed last.
    Feature* shown();

  private:
    using Arguments = std::vector<std::string>;
    int16_t buffer(const Arguments& args);
    int16_t fitSphere();
    int16_t store(const Arguments& args);
    int16_t deviation(const Arguments& args);
    int16_t setValue(const Arguments& args);
    std::array<double, 6>* row(const std::string& index);
    Feature* find(const std::string& name);

    std::vector<Feature> features_;
    std::vector<Feature> buffer_;
    std::optional<Feature> pending_;  // computed, not stored yet
    int16_t status_ = 0;
    int16_t sequence_ = 0;
};

// The least-squares sphere through the points: centre and diameter, none when they fix none.
std::optional<std::pair<std::array<double, 3>, double>> FitSphere(
    const std::vector<std::array<double, 3>>& points);
