#pragma once

#include "world_projection.h"

#include <proj.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

namespace quorvel {

// PROJ itself, through its C interface, as the tests' reference: the projection's own
// definition with longitudes left unwrapped.
class ProjReference {
public:
    explicit ProjReference(const MapProjection& map) : context_(proj_context_create(), proj_context_destroy) {
        proj_log_level(context_.get(), PJ_LOG_NONE);
        pj_.reset(proj_create(context_.get(), (projDefinition(map) + " +over").c_str()));
        if (!pj_) throw std::runtime_error("no PROJ for " + projDefinition(map));
    }
    PJ_COORD forward(double lon, double lat) const {
        return proj_trans(pj_.get(), PJ_FWD, proj_coord(proj_torad(lon), proj_torad(lat), 0, 0));
    }
    // Inverse of many points at once, in place: x becomes longitude, y latitude, in
    // degrees; HUGE_VAL where PROJ finds no point.
    void inverse(std::vector<double>& x, std::vector<double>& y) const {
        proj_trans_generic(pj_.get(), PJ_INV, x.data(), sizeof(double), x.size(), y.data(), sizeof(double), y.size(),
                           nullptr, 0, 0, nullptr, 0, 0);
        for (std::size_t i = 0; i < x.size(); ++i) {
            const bool found = std::isfinite(x[i]) && std::isfinite(y[i]);
            x[i] = found ? proj_todeg(x[i]) : HUGE_VAL;
            y[i] = found ? proj_todeg(y[i]) : HUGE_VAL;
        }
    }

private:
    std::unique_ptr<PJ_CONTEXT, decltype(&proj_context_destroy)> context_;
    struct Destroy {
        void operator()(PJ* pj) const { proj_destroy(pj); }
    };
    std::unique_ptr<PJ, Destroy> pj_;
};

}  // namespace quorvel
