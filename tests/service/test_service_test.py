#!/usr/bin/env python3
"""Checks the local test service itself (run by CTest while it is up):
scenario answers, request log, downloads and the certificate modes."""
import base64
import http.client
import json
import os
import ssl
import sys
import unittest

STATE = os.path.join(os.environ["TIRVO_BUILD_DIR"], "test-service")
PORT = int(os.environ["TIRVO_TEST_PORT"])


def set_scenario(scenario):
    path = os.path.join(STATE, "scenario.json")
    with open(path + ".new", "w", encoding="utf-8") as f:
        json.dump(scenario, f)
    os.replace(path + ".new", path)


def read_log():
    with open(os.path.join(STATE, "requests.jsonl"), encoding="utf-8") as f:
        return [json.loads(line) for line in f if line.strip()]


def https(verify=True):
    context = ssl.create_default_context(cafile=os.path.join(STATE, "certs", "ca.crt"))
    if not verify:
        context.check_hostname = False
        context.verify_mode = ssl.CERT_NONE
    return http.client.HTTPSConnection("localhost", PORT, context=context, timeout=60)


def request(verb, path, body=None, verify=True, plain=False):
    conn = http.client.HTTPConnection("localhost", PORT + 1, timeout=60) if plain else https(verify)
    try:
        conn.request(verb, path, body=body)
        response = conn.getresponse()
        return response.status, dict(response.getheaders()), response.read()
    finally:
        conn.close()


class TestService(unittest.TestCase):
    def setUp(self):
        set_scenario({})
        open(os.path.join(STATE, "requests.jsonl"), "w").close()

    def test_defaults_answer_every_service_path(self):
        for verb, path, code in (("POST", "/getpublickey", "200"), ("POST", "/postdata", "200"),
                                 ("POST", "/crash_report", "200"), ("PUT", "/product_url", "404")):
            status, _, body = request(verb, path, b"{}\n")
            self.assertEqual(status, 200)
            self.assertEqual(json.loads(body)["code"], code)
        self.assertEqual(json.loads(request("POST", "/getpublickey", b"x")[2])["publickey"], "test-public-key")
        status, _, _ = request("POST", "/unknown", b"x")
        self.assertEqual(status, 404)

    def test_log_records_every_request_before_answering(self):
        body = "{\"n\":\"\u4e2d\"}\n".encode("utf-8") + b"\xd6\xd0\x00\xff"
        request("POST", "/postdata?x=1", body)
        request("PUT", "/product_url")
        log = read_log()
        self.assertEqual([(r["verb"], r["path"], r["server"]) for r in log],
                         [("POST", "/postdata?x=1", "https"), ("PUT", "/product_url", "https")])
        self.assertEqual(base64.b64decode(log[0]["body_b64"]), body)
        self.assertEqual(log[0]["body_len"], len(body))
        self.assertIn(["Content-Length", str(len(body))], log[0]["headers"])
        self.assertEqual(log[1]["body_len"], 0)
        self.assertLess(log[0]["seq"], log[1]["seq"])

    def test_answer_forms(self):
        set_scenario({"routes": {
            "POST /a": {"status": 404, "json": {"code": 200, "k": "\u4e2d"}},
            "POST /b": {"body_b64": base64.b64encode(b"\x00\x01\xff").decode()},
            "POST /c": {"body_size": 40, "headers": {"X-Test": "yes"}},
            "POST /d": {"body": "text", "delay": 0.01},
            "PUT /product_url": {"json": {"code": "200", "data": {"version": "9"}}},
        }})
        status, _, body = request("POST", "/a")
        self.assertEqual((status, json.loads(body)), (404, {"code": 200, "k": "\u4e2d"}))
        self.assertIn("\u4e2d".encode("utf-8"), body)
        self.assertEqual(request("POST", "/b")[2], b"\x00\x01\xff")
        status, headers, body = request("POST", "/c")
        self.assertEqual(body, (b"0123456789abcdef" * 3)[:40])
        self.assertEqual(headers.get("X-Test"), "yes")
        self.assertEqual(request("POST", "/d")[2], b"text")
        self.assertEqual(json.loads(request("PUT", "/product_url")[2])["data"]["version"], "9")
        # Routes the scenario leaves out keep their defaults.
        self.assertEqual(json.loads(request("POST", "/postdata")[2])["code"], "200")

    def test_lists_answer_in_turn_or_by_body(self):
        set_scenario({"routes": {
            "POST /getpublickey": [{"json": {"code": "500"}}, {"json": {"code": "200", "publickey": "second"}}],
            "POST /postdata": [{"match_body": "\"type\":3", "body": "three"}, {"body": "other"}],
        }})
        answers = [json.loads(request("POST", "/getpublickey", b"x")[2])["code"] for _ in range(3)]
        self.assertEqual(answers, ["500", "200", "200"])
        self.assertEqual(request("POST", "/postdata", b"{\"type\":3}")[2], b"three")
        self.assertEqual(request("POST", "/postdata", b"{\"type\":1}")[2], b"other")
        # A new scenario starts its lists again.
        set_scenario({"routes": {"POST /getpublickey": [{"body": "a"}, {"body": "b"}]}})
        self.assertEqual(request("POST", "/getpublickey")[2], b"a")

    def test_no_answer_closes_the_connection(self):
        set_scenario({"routes": {"POST /postdata": {"no_answer": True}}})
        with self.assertRaises((http.client.HTTPException, ConnectionError)):
            request("POST", "/postdata", b"x")
        self.assertEqual(len(read_log()), 1)

    def test_slow_bodies_keep_coming(self):
        set_scenario({"routes": {"POST /postdata": {"body": "abc", "trickle": {"chunk": 1, "pause": 0.05}}}})
        status, headers, body = request("POST", "/postdata", b"x")
        self.assertEqual((status, headers.get("Content-Length"), body), (200, "3", b"abc"))
        set_scenario({"routes": {"POST /postdata": {"body": "abc", "slow_headers": 0.01}}})
        self.assertEqual(request("POST", "/postdata", b"x")[2], b"abc")
        set_scenario({"routes": {"POST /postdata": {"endless_chunked": 0.01}}})
        conn = https()
        try:
            conn.request("POST", "/postdata", body=b"x")
            response = conn.getresponse()
            self.assertEqual(response.getheader("Transfer-Encoding"), "chunked")
            # Far more than any reply buffer of the programs holds.
            self.assertEqual(len(response.read(2000)), 2000)
        finally:
            conn.close()

    def test_downloads_with_and_without_length(self):
        data = bytes(range(256)) * 300
        with open(os.path.join(STATE, "files", "setup.exe"), "wb") as f:
            f.write(data)
        status, headers, body = request("GET", "/a/b/setup.exe?v=1", plain=True)
        self.assertEqual(status, 404)  # the path names the file below files/
        set_scenario({"downloads": {"/a/b/setup.exe": {"file": "setup.exe", "no_content_length": True}}})
        status, headers, body = request("GET", "/a/b/setup.exe?v=1", plain=True)
        self.assertEqual((status, body), (200, data))
        self.assertNotIn("Content-Length", headers)
        status, headers, body = request("HEAD", "/setup.exe", plain=True)
        self.assertEqual((status, headers.get("Content-Length"), body), (200, str(len(data)), b""))
        self.assertEqual(request("GET", "/../certs/ca.key", plain=True)[0], 404)
        self.assertEqual([r["server"] for r in read_log()], ["http"] * 4)

    def test_downloads_trickle_or_claim_more_than_they_send(self):
        data = bytes(range(256)) * 4
        with open(os.path.join(STATE, "files", "setup.exe"), "wb") as f:
            f.write(data)
        set_scenario({"downloads": {"/setup.exe": {"trickle": {"chunk": 100, "pause": 0.01}}}})
        status, headers, body = request("GET", "/setup.exe", plain=True)
        self.assertEqual((status, headers.get("Content-Length"), body), (200, str(len(data)), data))
        set_scenario({"downloads": {"/setup.exe": {"claim_length": 5000}}})
        conn = http.client.HTTPConnection("localhost", PORT + 1, timeout=60)
        conn.request("GET", "/setup.exe")
        response = conn.getresponse()
        self.assertEqual(response.getheader("Content-Length"), "5000")
        with self.assertRaises(http.client.IncompleteRead) as cut:
            response.read()
        self.assertEqual(cut.exception.partial, data)
        conn.close()

    def test_certificate_modes(self):
        request("POST", "/postdata")  # trusted: verifies against the test authority
        for mode in ("untrusted_ca", "wrong_host", "expired"):
            set_scenario({"tls": mode})
            with self.assertRaises(ssl.SSLError, msg=mode):
                request("POST", "/postdata")
            self.assertEqual(request("POST", "/postdata", verify=False)[0], 200, mode)


if __name__ == "__main__":
    sys.exit(0 if unittest.main(exit=False, verbosity=2).result.wasSuccessful() else 1)
