// The GPS map page: draws the map with the map service's script and sends
// each picked point to the client's local WebSocket listener as a type "1"
// message, a JSON object serialised twice. The map service's address and key
// are handed over by the client as window.mapSettings.
(function () {
  'use strict';
  var listenerUrl = 'ws://127.0.0.1:9800';
  var socket = null;
  var map = null;

  function connect() {
    if (socket && (socket.readyState === WebSocket.CONNECTING || socket.readyState === WebSocket.OPEN))
      return;
    try {
      socket = new WebSocket(listenerUrl);
    } catch (e) {
      socket = null;
      setTimeout(connect, 1000);
      return;
    }
    // The client never sends; anything it might send is ignored.
    socket.onmessage = function () {};
    socket.onclose = function () { setTimeout(connect, 1000); };
  }

  function send(obj) {
    var text = JSON.stringify(JSON.stringify(obj));
    if (socket && socket.readyState === WebSocket.OPEN) {
      socket.send(text);
      return;
    }
    connect();
    setTimeout(function () {
      if (socket && socket.readyState === WebSocket.OPEN)
        socket.send(text);
    }, 1000);
  }

  function pick(lng, lat, address) {
    if (map)
      map.setMarker(lng, lat);
    send({ type: '1', lng: lng, lat: lat, province: address.province, city: address.city,
           district: address.district, street: address.street, streetNumber: address.streetNumber });
  }

  function pickAt(lng, lat) {
    window.SimMap.geocoder.reverse(lng, lat, function (address) { pick(lng, lat, address); });
  }

  function showSuggestions(results) {
    var box = document.getElementById('suggestions');
    box.innerHTML = '';
    results.forEach(function (r) {
      var item = document.createElement('div');
      item.textContent = r.name;
      item.addEventListener('click', function () {
        box.style.display = 'none';
        pick(r.lng, r.lat, r.address);
      });
      box.appendChild(item);
    });
    box.style.display = results.length ? 'block' : 'none';
  }

  function search() {
    var text = document.getElementById('searchText').value;
    window.SimMap.geocoder.search(text, function (results) {
      document.getElementById('suggestions').style.display = 'none';
      if (results.length)
        pick(results[0].lng, results[0].lat, results[0].address);
    });
  }

  function enterCoordinates() {
    var lng = parseFloat(document.getElementById('lngText').value);
    var lat = parseFloat(document.getElementById('latText').value);
    if (isFinite(lng) && isFinite(lat) && Math.abs(lng) <= 180 && Math.abs(lat) <= 90)
      pickAt(lng, lat);
  }

  function startMap() {
    document.getElementById('notice').style.display = 'none';
    map = new window.SimMap.Map(document.getElementById('map'));
    map.on('click', pickAt);
    document.getElementById('searchButton').addEventListener('click', search);
    document.getElementById('coordButton').addEventListener('click', enterCoordinates);
    document.getElementById('searchText').addEventListener('input', function (e) {
      window.SimMap.geocoder.search(e.target.value, showSuggestions);
    });
  }

  function loadMapScript() {
    var settings = window.mapSettings || {};
    var script = document.createElement('script');
    script.src = String(settings.base || '') + '/mapapi/map.js?key=' + encodeURIComponent(settings.key || '');
    script.onload = function () {
      if (window.SimMap)
        startMap();
    };
    script.onerror = function () {
      document.getElementById('notice').textContent = '地图服务不可用';
    };
    document.head.appendChild(script);
  }

  window.addEventListener('load', function () {
    connect();
    loadMapScript();
  });
})();
