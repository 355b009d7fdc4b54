// The host's best fits through 10,000 probed points, one kind after the other, each against a
// plain Eigen least-squares solve of the same size (10,000 rows, as many columns as the fit has
// parameters) measured in the same run. The ratio shows what the geometric fit costs over one
// linear solve: its start, its iterations and its form error.
//
//     BestFitBench [rounds]
#include <Eigen/Dense>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <numbers>
#include <vector>

#include "BenchSupport.h"
#include "geometry/BestFit.h"
#include "geometry/Sampling.h"

namespace {

using namespace quorbel;
using Clock = std::chrono::steady_clock;

constexpr int PointCount = 10000;
constexpr double Noise = 0.002;
// Each fit may take this many plain solves of its size: a start and a handful of
// Levenberg-Marquardt iterations, each with a Jacobian of one column per parameter.
constexpr double TargetRatio = 60;

struct Kind {
    const char* name;
    int parameters;
    std::function<PointSet(Sampler&)> points;
    std::function<GeometryResult(const PointSet&)> fit;
};

std::vector<Kind> kinds() {
    const double pi = std::numbers::pi;
    const int n = PointCount;
    return {
        {"line", 4,
         [=](Sampler& s) {
             return s.line({0, 0, 0}, {1, 2, 3}, 100, n);
         },
         fitLine},
        {"plane", 3,
         [=](Sampler& s) {
             return s.plane({0, 0, 5}, {0.1, 0.2, 1}, 80, n);
         },
         fitPlane},
        {"circle", 6,
         [=](Sampler& s) {
             return s.circle({4, 5, 6}, {0.2, 0, 1}, 20, n);
         },
         fitCircle},
        {"sphere", 4,
         [=](Sampler& s) {
             return s.sphere({10, 20, 30}, 25, {0, 0, 1}, pi / 2, n);
         },
         fitSphere},
        {"cylinder", 5,
         [=](Sampler& s) {
             return s.cylinder({0, 0, 0}, {0.1, 0.3, 1}, 8, 0, 40, 100, n / 100);
         },
         fitCylinder},
        {"cone", 6,
         [=](Sampler& s) {
             return s.cone({0, 0, 50}, {0, 0, -1}, pi / 3, 10, 40, 100, n / 100);
         },
         fitCone},
        {"ellipse", 8,
         [=](Sampler& s) {
             return s.ellipse({1, 2, 3}, {0, 0.3, 1}, {1, 0, 0}, 30, 18, n);
         },
         fitEllipse},
    };
}

template <typename F>
double secondsOf(F&& f) {
    const auto start = Clock::now();
    f();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    std::printf("%-9s %12s %14s %8s   (%d points, median of %d rounds)\n", "fit", "fit [ms]",
                "plain LS [ms]", "ratio", PointCount, rounds);
    bool withinTarget = true;
    for (const Kind& k : kinds()) {
        Sampler sampler(1, Noise);
        const PointSet points = k.points(sampler);
        const Eigen::MatrixXd a = Eigen::MatrixXd::Random(PointCount, k.parameters);
        const Eigen::VectorXd b = Eigen::VectorXd::Random(PointCount);
        std::vector<double> fitTimes, plainTimes;
        volatile double sink = 0;
        // The two alternate round by round, so that a busy moment of the machine weighs on both.
        for (int r = 0; r < rounds; ++r) {
            fitTimes.push_back(secondsOf([&] {
                GeometryResult g = k.fit(points);
                if (!g.ok) {
                    std::fprintf(stderr, "%s: %s\n", k.name, g.reason.c_str());
                    std::exit(1);
                }
                sink = g.geometry.diameter;
            }));
            plainTimes.push_back(secondsOf([&] { sink = a.colPivHouseholderQr().solve(b)[0]; }));
        }
        const double fit = bench::Median(fitTimes) * 1e3, plain = bench::Median(plainTimes) * 1e3;
        const double ratio = fit / plain;
        withinTarget = withinTarget && ratio <= TargetRatio;
        std::printf("%-9s %12.3f %14.3f %8.1f%s\n", k.name, fit, plain, ratio,
                    ratio <= TargetRatio ? "" : "  over the target");
        (void)sink;
    }
    std::printf("Target: each fit within %.0f plain solves of its size.\n", TargetRatio);
    return withinTarget ? 0 : 1;
}
