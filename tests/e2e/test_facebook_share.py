"""Sharing on Facebook with the real program and its real embedded browser, against a fake service on
127.0.0.1 over HTTPS (its own test certificate authority, which the program trusts only through the
test-only HOARDLY_TEST_CA_FILE). A text item is shared: the login window opens, the service's login page
redirects to the success page with a short-lived token, the program exchanges it and posts the text. A
picture file item is then posted as a photo with the kept token. Finally the service rejects the token:
the program forgets it and the login window opens again."""

import hashlib
import json
import sys
import tempfile
import time
import unittest
import zlib
import struct
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from x11env import X11Env  # noqa: E402
from facebook_service import FakeFacebook, APP_ID, APP_SECRET, make_certificates, parse_multipart  # noqa: E402
import test_copy_back  # noqa: E402  (its helpers; importing the class itself would run its tests here)

LOGIN_WINDOW = "^Facebook login"
KEPT = set(b"&-./0123456789:;=?ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz")


def feed_encoding(data):
    return b"".join(bytes([c]) if c in KEPT else b"%%%02X" % c for c in data)


def png(width=3, height=2):
    rows = b"".join(b"\0" + bytes([200, 30, 60]) * width for _ in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


class FacebookShareTest(unittest.TestCase):
    _helpers = test_copy_back.CopyBackTest
    items, item, wait_item, xclip = _helpers.items, _helpers.item, _helpers.wait_item, _helpers.xclip

    def share(self, filter_text):
        """Filters the list down to the one item, opens the item menu on it and chooses "Share on Facebook"
        (the fifth entry that can be chosen: Copy, Open/Edit, Save As and Set/Cancel A Reminder come first)."""
        window = self.env.wait_window()
        self.env.activate(window)
        self.env.click_widget(window, "m_filterEdit")
        self.env.xdotool("key", "--clearmodifiers", "ctrl+a")
        self.env.xdotool("type", "--clearmodifiers", "--delay", "20", filter_text)
        time.sleep(1.5)
        x, y, width, _ = json.loads(Path(self.env.env["HOARDLY_WIDGET_MAP"]).read_text())["m_grid"]
        # The first row, just below the header.
        self.env.xdotool("mousemove", "--window", window, str(x + width // 2), str(y + 34), "click", "1")
        time.sleep(0.6)
        self.env.xdotool("click", "3")
        time.sleep(1)
        self.env.xdotool("key", "--clearmodifiers", *(["Down"] * 5), "Return")

    def setting(self, section, key):
        return self.env.hoardlyctl("settings", "get", section, key).stdout.strip()

    def test_share_text_and_picture_then_login_again(self):
        with tempfile.TemporaryDirectory() as folder, FakeFacebook(folder) as service, X11Env() as env:
            self.env = env
            for key, value in (("WebHost", service.host), ("GraphHost", service.host), ("AppId", APP_ID),
                               ("AppSecret", APP_SECRET)):
                env.hoardlyctl("settings", "set", "Facebook", key, value)
            env.env["HOARDLY_TEST_CA_FILE"] = str(service.ca_file)
            env.start_hoardly()
            env.wait_window()

            # --- a text item: login, exchange, feed post
            text = "Hello Facebook! \u00e9 & = 100%"
            self.xclip(text)
            content = self.wait_item(text, "the text item")["TheContent"]
            self.share("Hello Facebook")
            env.wait_until(lambda: service.received("/me/feed"), 90, "the feed post at the service")
            (dialog,) = service.received("/dialog/oauth/")
            self.assertEqual(dialog["method"], "GET")
            (exchange,) = service.received("/oauth/access_token")
            self.assertEqual(exchange["query"]["fb_exchange_token"], ["SHORT1"])
            self.assertEqual(exchange["query"]["client_secret"], [APP_SECRET])
            (post,) = service.received("/me/feed")
            self.assertEqual(post["method"], "POST")
            self.assertEqual(post["query"]["access_token"], ["LONG1"])
            self.assertEqual(post["body"], b"message=" + feed_encoding(content.encode("utf-8")) + b"\r\n")
            self.assertIn("%C3%A9%20&%20=%20100%25", post["body"].decode())
            self.assertEqual(post["headers"]["Content-Type"], "application/x-www-form-urlencoded")
            # The token was taken from the redirect: the success page itself was never loaded.
            self.assertEqual(service.received("/connect/login_success.html"), [])
            env.wait_until(lambda: not env.find_windows(name=LOGIN_WINDOW), 20, "the login window closed")
            # The token is not in the settings file; its expiration date is.
            env.wait_until(lambda: self.setting("General Settings", "AccessTokenExpiration") != "", 10,
                           "the expiration date saved")
            self.assertEqual(self.setting("General Settings", "AccessToken"), "")
            settings_bytes = b"".join(p.read_bytes() for p in env.settings_dir.glob("*.stm"))
            self.assertNotIn(b"LONG1", settings_bytes)

            # --- a picture file item: a photo post with the kept token, no new login
            picture = Path(folder) / "cat.png"
            picture.write_bytes(png())
            self.xclip(picture.as_uri() + "\r\n", target="text/uri-list")
            self.wait_item("cat.png", "the picture item")
            self.share("cat.png")
            env.wait_until(lambda: service.received("/me/photos"), 60, "the photo post at the service")
            (photo,) = service.received("/me/photos")
            self.assertEqual(photo["query"]["access_token"], ["LONG1"])
            parts = parse_multipart(photo["headers"]["Content-Type"], photo["body"])
            self.assertEqual([p["name"] for p in parts], ["source"])
            self.assertEqual(parts[0]["filename"], "cat.png")
            self.assertEqual(hashlib.sha256(parts[0]["data"]).hexdigest(), hashlib.sha256(png()).hexdigest())
            self.assertEqual(len(service.received("/dialog/oauth/")), 1)

            # --- the service rejects the token: it is forgotten and the login opens again
            service.reject_tokens = True
            service.auto_login = False
            self.share("Hello Facebook")
            env.wait_until(lambda: len(service.received("/dialog/oauth/")) == 2, 60, "the login asked again")
            env.wait_until(lambda: env.find_windows(name=LOGIN_WINDOW), 30, "the login window again")
            login = env.find_windows(name=LOGIN_WINDOW)[0]
            self.assertEqual(len(service.received("/me/feed")), 2)
            self.assertEqual(service.received("/me/feed")[1]["query"]["access_token"], ["LONG1"])
            env.close_window(login)
            env.wait_until(lambda: not env.find_windows(name=LOGIN_WINDOW), 20, "the login window closed")
            time.sleep(1)
            self.assertEqual(len(service.received("/me/feed")), 2, "nothing posted without a token")
            self.assertEqual(len(service.received("/oauth/access_token")), 1)

    def test_login_refuses_a_certificate_the_test_authority_did_not_sign(self):
        """The test seam verifies: a service whose certificate comes from another authority is never
        reached, by the login window or the Graph client."""
        with tempfile.TemporaryDirectory() as folder, FakeFacebook(folder) as service, X11Env() as env:
            self.env = env
            other = Path(folder) / "other"
            other.mkdir()
            other_ca, _, _ = make_certificates(other)
            for key, value in (("WebHost", service.host), ("GraphHost", service.host), ("AppId", APP_ID),
                               ("AppSecret", APP_SECRET)):
                env.hoardlyctl("settings", "set", "Facebook", key, value)
            env.env["HOARDLY_TEST_CA_FILE"] = str(other_ca)
            env.start_hoardly()
            env.wait_window()
            self.xclip("Hello Facebook, nobody")
            self.wait_item("Hello Facebook, nobody", "the text item")
            self.share("Hello Facebook")
            env.wait_until(lambda: env.find_windows(name=LOGIN_WINDOW), 30, "the login window")
            time.sleep(8)
            self.assertEqual(service.received(), [], "a request got through a certificate nobody trusts")
            self.assertTrue(env.find_windows(name=LOGIN_WINDOW), "the login waits; nothing was taken")


if __name__ == "__main__":
    unittest.main()
