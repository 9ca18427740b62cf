#include "simcloud/phones/PhoneFarm.h"

namespace simcloud {

struct PhoneFarm::Impl {
    std::vector<PhoneSpec> phones;
    int port = 0;
};

PhoneFarm::PhoneFarm(std::vector<PhoneSpec> phones) : d(std::make_unique<Impl>())
{
    d->phones = std::move(phones);
}

PhoneFarm::~PhoneFarm() { stop(); }

bool PhoneFarm::start(const std::string&, int) { return true; }
int PhoneFarm::port() const { return d->port; }
void PhoneFarm::stop() {}
void PhoneFarm::registerRoutes(httplib::Server&) {}

} // namespace simcloud
