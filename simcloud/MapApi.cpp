// The stand-in map service: one script, /mapapi/map.js?key=..., that gives
// the GPS map page window.SimMap: a plain map of the fixture's area on a
// canvas (click -> lng/lat), reverse geocoding to the nearest fixture place
// and a search over the places' names and addresses. The fixture's places
// travel inside the script, so the page needs no further requests.
#include "simcloud/SimService.h"
#include "simcloud/ToolAreas.h"

namespace simcloud {

namespace {

// A template, not a finished script: __AREA__ and __PLACES__ must stay spelled as in
// registerMapApi. toXY scales degrees linearly with north at the top: for west 100, east 110 and
// width 600, lng 105 lands at x 300. The click handler is its inverse, so the two must change
// together, and opposite edges of the area must differ because toXY divides by the difference.
// reverse picks the smallest squared distance in degrees, the earlier place winning a tie. Both
// geocoder functions call back through setTimeout, after the call has returned.
const char* const mapScript = R"JS(
(function () {
  var AREA = __AREA__;
  var PLACES = __PLACES__;
  function toXY(w, h, lng, lat) {
    return [(lng - AREA.west) / (AREA.east - AREA.west) * w,
            (AREA.north - lat) / (AREA.north - AREA.south) * h];
  }
  function SimMapView(el) {
    this.el = el;
    this.handlers = {};
    this.marker = null;
    this.canvas = document.createElement('canvas');
    this.canvas.style.display = 'block';
    el.appendChild(this.canvas);
    var self = this;
    this.canvas.addEventListener('click', function (e) {
      var r = self.canvas.getBoundingClientRect();
      var lng = AREA.west + (e.clientX - r.left) / r.width * (AREA.east - AREA.west);
      var lat = AREA.north - (e.clientY - r.top) / r.height * (AREA.north - AREA.south);
      (self.handlers.click || []).forEach(function (cb) { cb(lng, lat); });
    });
    window.addEventListener('resize', function () { self.draw(); });
    this.draw();
  }
  SimMapView.prototype.on = function (name, cb) {
    (this.handlers[name] = this.handlers[name] || []).push(cb);
  };
  SimMapView.prototype.setMarker = function (lng, lat) {
    this.marker = [lng, lat];
    this.draw();
  };
  SimMapView.prototype.draw = function () {
    var w = this.el.clientWidth || 600, h = this.el.clientHeight || 300;
    this.canvas.width = w; this.canvas.height = h;
    var g = this.canvas.getContext('2d');
    g.fillStyle = '#EEF3E6'; g.fillRect(0, 0, w, h);
    g.strokeStyle = '#FFFFFF'; g.lineWidth = 3;
    for (var i = 1; i < 8; ++i) {
      g.beginPath(); g.moveTo(i * w / 8, 0); g.lineTo(i * w / 8, h); g.stroke();
      g.beginPath(); g.moveTo(0, i * h / 6); g.lineTo(w, i * h / 6); g.stroke();
    }
    g.font = '12px sans-serif';
    PLACES.forEach(function (p) {
      var xy = toXY(w, h, p.lng, p.lat);
      g.fillStyle = '#409EFF'; g.beginPath(); g.arc(xy[0], xy[1], 4, 0, 7); g.fill();
      g.fillStyle = '#333333'; g.fillText(p.name, xy[0] + 6, xy[1] + 4);
    });
    if (this.marker) {
      var m = toXY(w, h, this.marker[0], this.marker[1]);
      g.fillStyle = '#F56C6C'; g.beginPath(); g.arc(m[0], m[1], 7, 0, 7); g.fill();
    }
  };
  function address(p) {
    return { province: p.province || '', city: p.city || '', district: p.district || '',
             street: p.street || '', streetNumber: p.streetNumber || '' };
  }
  var geocoder = {
    reverse: function (lng, lat, cb) {
      var best = null, bestD = Infinity;
      PLACES.forEach(function (p) {
        var d = (p.lng - lng) * (p.lng - lng) + (p.lat - lat) * (p.lat - lat);
        if (d < bestD) { bestD = d; best = p; }
      });
      setTimeout(function () { cb(best ? address(best) : address({})); }, 0);
    },
    search: function (text, cb) {
      var t = String(text).trim();
      var found = t ? PLACES.filter(function (p) {
        var a = address(p);
        return p.name.indexOf(t) >= 0 ||
               (a.province + a.city + a.district + a.street + a.streetNumber).indexOf(t) >= 0;
      }) : [];
      setTimeout(function () {
        cb(found.map(function (p) {
          return { name: p.name, lng: p.lng, lat: p.lat, address: address(p) };
        }));
      }, 0);
    }
  };
  window.SimMap = { Map: SimMapView, geocoder: geocoder, area: AREA };
})();
)JS";

// Changes text in place, every occurrence of from. from must not be empty, since an empty text is
// found at every position and the loop would not end.
void replaceAll(std::string& text, const std::string& from, const std::string& to)
{
    // The search resumes behind the inserted text, so a replacement that itself contains from is
    // not replaced again and the loop ends.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

} // namespace

// The script is built anew for each request, so a change to "map" in the state reaches the page
// the next time it loads the script. The handler keeps a reference to service, which must outlive
// it.
void registerMapApi(SimService& service)
{
    service.on("GET", "/mapapi/map.js", [&service](const httplib::Request& req, httplib::Response& res) {
        nlohmann::json map;
        {
            // The map section is copied under the lock, so the serialising and replacing below
            // work on a private copy and do not hold up other requests.
            std::lock_guard<std::mutex> lock(service.stateMutex());
            map = service.state().value("map", nlohmann::json::object());
        }
        // A state without a map key gives an empty key here, which the next check refuses whatever
        // the request sends; the map works only once a key is set.
        const std::string key = map.value("key", "");
        if (key.empty() || req.get_param_value("key") != key) {
            // The body is a JavaScript comment, so it stays valid, empty script under its content
            // type; the page sees the refusal as a failed load without window.SimMap.
            res.status = 403;
            res.set_content("// map key refused\n", "application/javascript");
            return;
        }
        // Copied into a string of its own, because the replacements edit it in place and the
        // template must keep its placeholders for the next request.
        std::string script = mapScript;
        // dump() writes JSON, which the script can use directly as a JavaScript literal. Missing
        // entries become {} and [], so the script still parses.
        replaceAll(script, "__AREA__", map.value("area", nlohmann::json::object()).dump());
        replaceAll(script, "__PLACES__", map.value("places", nlohmann::json::array()).dump());
        res.set_content(script, "application/javascript; charset=utf-8");
    });
}

} // namespace simcloud
